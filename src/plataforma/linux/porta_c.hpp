// The door every C callback (GTK, GLib, GIO, WebKit, PulseAudio, Xlib, libcurl) enters through: no exception may unwind into C code, so the
// body runs inside a try; what escapes is written to standard error (`lib::escrever_no_erro`; `onde` names the
// callback) and dropped.
//
// Threads: whatever thread the C library calls on.
#pragma once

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

}  // namespace vozelo::plataforma::linux
