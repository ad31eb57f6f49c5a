// Double of the event loop and process control: posted functions wait in a list until the test runs them
// (`rodar_postadas`), `sair` and `reiniciar` are recorded, and `pedir_saida` stands for the system's request
// to end (a logout's SIGTERM, ...). Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "plataforma/aplicacao.hpp"

namespace vozelo::plataforma::teste {

class AplicacaoFalsa final : public Aplicacao {
 public:
  explicit AplicacaoFalsa(std::filesystem::path pasta = {}) : pasta_(std::move(pasta)) {}

  int rodar(std::function<std::expected<void, std::string>()> ao_ficar_pronta) override {
    auto r = ao_ficar_pronta();
    if (!r) return 1;
    rodar_postadas();
    std::lock_guard t(trava_);
    return codigo_.value_or(0);
  }
  void postar(std::function<void()> tarefa) override {
    std::lock_guard t(trava_);
    postadas_.push_back(std::move(tarefa));
  }
  void sair(int codigo) override {
    std::lock_guard t(trava_);
    if (!codigo_) codigo_ = codigo;
  }
  void reiniciar() override {
    std::lock_guard t(trava_);
    ++reinicios_;
  }
  void ao_pedido_de_saida(std::function<void(std::string_view)> ao_pedido) override {
    std::lock_guard t(trava_);
    ao_pedido_de_saida_ = std::move(ao_pedido);
  }
  // As the loop does with the system's request: the program's handler, or else the default end.
  void pedir_saida(std::string_view nome) {
    std::function<void(std::string_view)> f;
    {
      std::lock_guard t(trava_);
      f = ao_pedido_de_saida_;
    }
    if (f)
      f(nome);
    else
      sair(0);
  }
  std::expected<std::filesystem::path, std::string> pasta_de_dados() override {
    if (pasta_.empty()) return std::unexpected("sem pasta de dados");
    return pasta_;
  }
  std::uint64_t id_do_processo() const override { return 4242; }
  std::optional<std::chrono::nanoseconds> idade_do_processo() const override {
    std::lock_guard t(trava_);
    return idade_;
  }
  void definir_idade_do_processo(std::optional<std::chrono::nanoseconds> idade) {
    std::lock_guard t(trava_);
    idade_ = idade;
  }
  void devolver_memoria_livre() override {
    std::lock_guard t(trava_);
    ++devolucoes_;
  }
  int devolucoes() const {
    std::lock_guard t(trava_);
    return devolucoes_;
  }

  // Runs posted functions in order until none is left (functions they post run too).
  void rodar_postadas() {
    for (;;) {
      std::function<void()> f;
      {
        std::lock_guard t(trava_);
        if (postadas_.empty()) return;
        f = std::move(postadas_.front());
        postadas_.erase(postadas_.begin());
      }
      f();
    }
  }
  std::size_t postadas() const {
    std::lock_guard t(trava_);
    return postadas_.size();
  }
  std::optional<int> codigo_de_saida() const {
    std::lock_guard t(trava_);
    return codigo_;
  }
  int reinicios() const {
    std::lock_guard t(trava_);
    return reinicios_;
  }

 private:
  mutable std::mutex trava_;
  std::filesystem::path pasta_;
  std::vector<std::function<void()>> postadas_;
  std::function<void(std::string_view)> ao_pedido_de_saida_;
  std::optional<int> codigo_;
  std::optional<std::chrono::nanoseconds> idade_;
  int reinicios_ = 0;
  int devolucoes_ = 0;
};

}  // namespace vozelo::plataforma::teste
