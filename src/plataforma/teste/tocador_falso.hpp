// Double of the cue player: records the size of each WAV it was asked to play. Thread-safe.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "plataforma/som.hpp"

namespace vozelo::plataforma::teste {

class TocadorFalso final : public TocadorDeSom {
 public:
  void tocar(std::span<const std::uint8_t> wav) override {
    std::lock_guard t(trava_);
    tocados_.push_back(wav.size());
  }
  std::vector<std::size_t> tocados() const {
    std::lock_guard t(trava_);
    return tocados_;
  }

 private:
  mutable std::mutex trava_;
  std::vector<std::size_t> tocados_;
};

}  // namespace vozelo::plataforma::teste
