// The door every C callback (GTK, GLib, GIO, WebKit, PulseAudio, Xlib, libcurl) enters through: no exception may unwind into C code, so the
// body runs inside a try; what escapes is written to standard error (`lib::escrever_no_erro`; `onde` names the
// callback) and dropped.
// GObject references are held by `ObjetoG`, which drops its reference when it goes.
//
// Threads: whatever thread the C library calls on.
#pragma once

#include <glib-object.h>

#include <exception>
#include <string>
#include <utility>

#include "lib/diario.hpp"

namespace vozelo::plataforma::linux {

// The line of what escaped a callback; a failure to write it (no memory left) is dropped as well.
inline void relatar_falha_na_porta(const char* onde, const char* motivo) noexcept {
  try {
    std::string linha = std::string("[") + onde + "] falha numa chamada de volta";
    if (motivo) linha.append(": ").append(motivo);
    lib::escrever_no_erro(linha);
  } catch (...) {
  }
}

template <class F>
void pela_porta(const char* onde, F&& corpo) noexcept {
  try {
    std::forward<F>(corpo)();
  } catch (const std::exception& e) {
    relatar_falha_na_porta(onde, e.what());
  } catch (...) {
    relatar_falha_na_porta(onde, nullptr);
  }
}

// The same for a callback whose answer C reads: `se_falhar` is that answer when the body throws.
template <class R, class F>
R pela_porta(const char* onde, R se_falhar, F&& corpo) noexcept {
  try {
    return std::forward<F>(corpo)();
  } catch (const std::exception& e) {
    relatar_falha_na_porta(onde, e.what());
  } catch (...) {
    relatar_falha_na_porta(onde, nullptr);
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
