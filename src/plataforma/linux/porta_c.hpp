// The door every C callback (GTK, GLib, GIO, WebKit, PulseAudio, Xlib, libcurl) enters through: no exception may unwind into C code, so the
// body runs inside a try; what escapes is written to standard error (`onde` names the callback) and dropped.
// GObject references are held by `ObjetoG`, which drops its reference when it goes.
//
// Threads: whatever thread the C library calls on.
#pragma once

#include <glib-object.h>

#include <cstdio>
#include <exception>
#include <utility>

namespace vozelo::plataforma::linux {

template <class F>
void pela_porta(const char* onde, F&& corpo) noexcept {
  try {
    std::forward<F>(corpo)();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[%s] falha numa chamada de volta: %s\n", onde, e.what());
  } catch (...) {
    std::fprintf(stderr, "[%s] falha numa chamada de volta\n", onde);
  }
}

// The same for a callback whose answer C reads: `se_falhar` is that answer when the body throws.
template <class R, class F>
R pela_porta(const char* onde, R se_falhar, F&& corpo) noexcept {
  try {
    return std::forward<F>(corpo)();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[%s] falha numa chamada de volta: %s\n", onde, e.what());
  } catch (...) {
    std::fprintf(stderr, "[%s] falha numa chamada de volta\n", onde);
  }
  return se_falhar;
}

// One owned reference to a GObject (or null).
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

 private:
  void soltar() {
    if (p_) g_object_unref(p_);
    p_ = nullptr;
  }
  T* p_ = nullptr;
};

}  // namespace vozelo::plataforma::linux
