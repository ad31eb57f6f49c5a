// A scripted FLAC encoder for core tests: records the format of each call and answers with the scripted
// bytes or failure. Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "plataforma/flac.hpp"

namespace vozelo::plataforma::teste {

class CodificadorFlacDeTeste final : public CodificadorFlac {
 public:
  // Answer of the next calls: these bytes, or this failure.
  void responder(std::expected<std::string, FalhaFlac> resposta) {
    std::lock_guard t(trava_);
    resposta_ = std::move(resposta);
  }
  std::vector<FormatoFlac> chamadas() const {
    std::lock_guard t(trava_);
    return chamadas_;
  }
  std::expected<std::string, FalhaFlac> codificar(const FormatoFlac& formato,
                                                  std::span<const std::int32_t>) override {
    std::lock_guard t(trava_);
    chamadas_.push_back(formato);
    return resposta_;
  }

 private:
  mutable std::mutex trava_;
  std::expected<std::string, FalhaFlac> resposta_ = std::string("fLaC");
  std::vector<FormatoFlac> chamadas_;
};

}  // namespace vozelo::plataforma::teste
