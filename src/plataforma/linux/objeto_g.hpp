// One owned reference to a GObject (or null), dropped when the holder goes. The header needs no GLib, so a
// port's header can hold one of a type it only declares (`typedef struct _GDBusConnection GDBusConnection;`).
// A reference handed over to GTK or to a closure is released by hand where that happens instead.
//
// Threads: as the object's own rules; the holder itself is one thread's at a time.
#pragma once

#include <utility>

namespace vozelo::plataforma::linux {

// `g_object_unref`, out of line so this header includes no GLib.
void soltar_objeto_g(void* objeto) noexcept;

template <class T>
class ObjetoG {
 public:
  ObjetoG() = default;
  // Takes over a reference the caller owns (a `*_new` or `*_sync` result).
  explicit ObjetoG(T* p) : p_(p) {}
  ~ObjetoG() { soltar(); }
  ObjetoG(ObjetoG&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ObjetoG& operator=(ObjetoG&& o) noexcept {
    if (this != &o) {
      soltar();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ObjetoG(const ObjetoG&) = delete;
  ObjetoG& operator=(const ObjetoG&) = delete;

  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Drops the reference held (if any) and takes over `p`.
  void trocar(T* p = nullptr) {
    soltar();
    p_ = p;
  }

 private:
  void soltar() noexcept {
    if (p_) soltar_objeto_g(p_);
    p_ = nullptr;
  }
  T* p_ = nullptr;
};

}  // namespace vozelo::plataforma::linux
