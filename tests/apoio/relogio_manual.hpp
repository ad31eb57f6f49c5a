// A clock that moves only when the test says so.
#pragma once

#include <atomic>
#include <chrono>

#include "base/tempo.hpp"

namespace vozelo::teste {

class RelogioManual final : public base::Relogio {
 public:
  std::int64_t unix_ms() const override { return unix_ms_.load(); }
  std::chrono::steady_clock::time_point monotono() const override {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(mono_ms_.load()));
  }
  void esperar(std::chrono::milliseconds d) override { avancar(d); }
  void avancar(std::chrono::milliseconds d) {
    mono_ms_ += d.count();
    unix_ms_ += d.count();
  }

 private:
  std::atomic<std::int64_t> unix_ms_{1'700'000'000'000};
  std::atomic<std::int64_t> mono_ms_{1'000'000};
};

}  // namespace vozelo::teste
