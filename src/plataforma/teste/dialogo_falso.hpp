// Double of the native save dialog: answers each call with the next scripted answer (a path, or nothing as
// a cancel; nothing once the script is used up) and records what it was asked. Main thread, like the real one.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/dialogos.hpp"

namespace vozelo::plataforma::teste {

class DialogoFalso final : public DialogoDeSalvar {
 public:
  struct Pergunta {
    std::string titulo;
    std::string nome_sugerido;
    std::vector<FiltroDeArquivo> filtros;
  };

  std::optional<std::filesystem::path> escolher_onde_salvar(std::string_view titulo, std::string_view nome_sugerido,
                                                            const std::vector<FiltroDeArquivo>& filtros) override {
    perguntas_.push_back({std::string(titulo), std::string(nome_sugerido), filtros});
    if (respostas_.empty()) return std::nullopt;
    auto r = std::move(respostas_.front());
    respostas_.pop_front();
    return r;
  }

  void responder(std::optional<std::filesystem::path> resposta) { respostas_.push_back(std::move(resposta)); }
  const std::vector<Pergunta>& perguntas() const { return perguntas_; }

 private:
  std::deque<std::optional<std::filesystem::path>> respostas_;
  std::vector<Pergunta> perguntas_;
};

}  // namespace vozelo::plataforma::teste
