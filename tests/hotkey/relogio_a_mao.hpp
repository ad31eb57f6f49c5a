// A clock for the hotkey tests that moves only when told to and can be set to any instant (the real steady
// clock's, so stamps mix with the event thread's waits). Thread-safe.
#pragma once

#include <chrono>
#include <mutex>

#include "base/tempo.hpp"

namespace vozelo::teste {

class RelogioAMao final : public base::Relogio {
 public:
  std::int64_t unix_ms() const override {
    std::lock_guard t(m_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(agora_.time_since_epoch()).count();
  }
  std::chrono::steady_clock::time_point monotono() const override {
    std::lock_guard t(m_);
    return agora_;
  }
  void esperar(std::chrono::milliseconds d) override { avancar(d); }

  void avancar(std::chrono::steady_clock::duration d) {
    std::lock_guard t(m_);
    agora_ += d;
  }
  void ir_para(std::chrono::steady_clock::time_point t) {
    std::lock_guard g(m_);
    if (t > agora_) agora_ = t;
  }
  // The instant `ms` milliseconds after the clock's origin.
  static std::chrono::steady_clock::time_point em(long long ms) {
    return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(ms);
  }

 private:
  mutable std::mutex m_;
  std::chrono::steady_clock::time_point agora_{};
};

}  // namespace vozelo::teste
