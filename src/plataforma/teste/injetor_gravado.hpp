// Double of the key injector: records every key event it would send ("ctrl+", "v+", "v-", "ctrl-", "esc+",
// "esc-"; the paste's target window in `alvos`) and can be told to fail at setup or at the n-th event of a
// call, in which case it releases what it pressed, as the contract asks. `ao_colar` runs on the caller's
// thread after a successful paste (the target program reading the clipboard), `ao_esc` after an Esc. Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/injetor_de_teclas.hpp"

namespace vozelo::plataforma::teste {

class InjetorGravado final : public InjetorDeTeclas {
 public:
  std::expected<void, FalhaDeTecla> colar(IdDeJanela alvo) override {
    std::function<void()> depois;
    {
      std::lock_guard t(m_);
      alvos_.push_back(alvo);
      if (auto f = enviar({"ctrl+", "v+", "v-", "ctrl-"}); !f) return f;
      ++colagens_;
      depois = ao_colar;
    }
    if (depois) depois();
    return {};
  }
  std::expected<void, FalhaDeTecla> esc() override {
    std::function<void()> depois;
    {
      std::lock_guard t(m_);
      if (auto f = enviar({"esc+", "esc-"}); !f) return f;
      depois = ao_esc;
    }
    if (depois) depois();
    return {};
  }

  // The next call fails: at setup (nothing sent), or at its event number `evento` (0-based).
  void falhar_ao_preparar(std::string texto) {
    std::lock_guard t(m_);
    falha_ = Falha{true, 0, std::move(texto)};
  }
  void falhar_no_evento(std::size_t evento, std::string texto) {
    std::lock_guard t(m_);
    falha_ = Falha{false, evento, std::move(texto)};
  }
  void ao_colar_faca(std::function<void()> f) {
    std::lock_guard t(m_);
    ao_colar = std::move(f);
  }
  void ao_esc_faca(std::function<void()> f) {
    std::lock_guard t(m_);
    ao_esc = std::move(f);
  }

  std::vector<std::string> eventos() const {
    std::lock_guard t(m_);
    return eventos_;
  }
  std::vector<IdDeJanela> alvos() const {
    std::lock_guard t(m_);
    return alvos_;
  }
  int colagens() const {
    std::lock_guard t(m_);
    return colagens_;
  }
  // Keys down after every call so far (the contract: always none).
  std::vector<std::string> presas() const {
    std::lock_guard t(m_);
    std::vector<std::string> abaixo;
    for (const auto& e : eventos_) {
      const std::string tecla = e.substr(0, e.size() - 1);
      if (e.back() == '+')
        abaixo.push_back(tecla);
      else
        std::erase(abaixo, tecla);
    }
    return abaixo;
  }

 private:
  struct Falha {
    bool ao_preparar;
    std::size_t evento;
    std::string texto;
  };

  std::expected<void, FalhaDeTecla> enviar(std::vector<std::string> sequencia) {
    std::optional<Falha> f = std::move(falha_);
    falha_.reset();
    if (f && f->ao_preparar) return std::unexpected(FalhaDeTecla{true, f->texto});
    std::vector<std::string> pressionadas;
    for (std::size_t i = 0; i < sequencia.size(); ++i) {
      if (f && f->evento == i) {
        for (auto it = pressionadas.rbegin(); it != pressionadas.rend(); ++it) eventos_.push_back(*it + "-");
        return std::unexpected(FalhaDeTecla{false, f->texto});
      }
      const std::string& e = sequencia[i];
      eventos_.push_back(e);
      const std::string tecla = e.substr(0, e.size() - 1);
      if (e.back() == '+')
        pressionadas.push_back(tecla);
      else
        std::erase(pressionadas, tecla);
    }
    return {};
  }

  mutable std::mutex m_;
  std::vector<std::string> eventos_;
  std::vector<IdDeJanela> alvos_;
  std::optional<Falha> falha_;
  int colagens_ = 0;
  std::function<void()> ao_colar;
  std::function<void()> ao_esc;
};

}  // namespace vozelo::plataforma::teste
