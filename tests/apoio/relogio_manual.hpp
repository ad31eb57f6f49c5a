// The one clock of the tests: it moves only when the test (or a wait of the code under test) says so. Both
// readings start at the origins given and move together, so a stamp and a wait never disagree. The hotkey
// tests start it at the steady clock's own origin, so its instants mix with those of `em`. Thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "base/tempo.hpp"

namespace vozelo::teste {

class RelogioManual final : public base::Relogio {
 public:
  // The defaults are an instant of November 2023 and an arbitrary uptime.
  explicit RelogioManual(std::int64_t unix_ms_inicial = 1'700'000'000'000, std::int64_t mono_ms_inicial = 1'000'000)
      : unix_inicial_ms_(unix_ms_inicial),
        mono_inicial_ns_(mono_ms_inicial * 1'000'000),
        mono_ns_(mono_inicial_ns_) {}

  std::int64_t unix_ms() const override { return unix_inicial_ms_ + (mono_ns_.load() - mono_inicial_ns_) / 1'000'000; }
  std::chrono::steady_clock::time_point monotono() const override {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(mono_ns_.load()));
  }
  void esperar(std::chrono::milliseconds d) override { avancar(d); }

  void avancar(std::chrono::steady_clock::duration d) {
    mono_ns_ += std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  }
  // Moves to `t` if it is later; a clock never goes back.
  void ir_para(std::chrono::steady_clock::time_point t) {
    const std::int64_t alvo = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    std::int64_t atual = mono_ns_.load();
    while (alvo > atual && !mono_ns_.compare_exchange_weak(atual, alvo)) {
    }
  }
  // Milliseconds on the monotonic reading (since the steady clock's origin).
  std::int64_t mono_ms() const { return mono_ns_.load() / 1'000'000; }
  // The instant `ms` milliseconds after the steady clock's origin.
  static std::chrono::steady_clock::time_point em(long long ms) {
    return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(ms);
  }

 private:
  const std::int64_t unix_inicial_ms_;
  const std::int64_t mono_inicial_ns_;
  std::atomic<std::int64_t> mono_ns_;
};

}  // namespace vozelo::teste
