// Double of the key injector: records every key event it would send, for the keystroke it is given
// ("ctrl+", "v+", "v-", "ctrl-"; "ctrl+", "shift+", "v+", "v-", "shift-", "ctrl-"; "shift+", "insert+",
// "insert-", "shift-"; "esc+", "esc-"; a held key let go as its virtual key and "-", "91-"), each paste's
// keystroke in `atalhos` and the window in focus as it went out in `alvos` (asked of `foco_agora`, when the
// test gives one), and can
// be told to fail at setup or at the n-th event of a call, in which case it releases what it pressed, as the
// contract asks. The keys down are the test's: `segurar` holds one while its predicate says so (read at
// every query, so it may follow a hand-driven clock) or until `soltar` lets it go; `recusar_soltura` makes
// a let-go leave the keys as they were (a display that ignores it). `ao_colar` runs on the caller's
// thread after a successful paste (the target program reading the clipboard), `ao_esc` after an Esc. Thread-safe.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/injetor_de_teclas.hpp"
#include "plataforma/janela_em_foco.hpp"

namespace vozelo::plataforma::teste {

class InjetorGravado final : public InjetorDeTeclas {
 public:
  std::expected<void, FalhaDeTecla> colar(AtalhoDeColar atalho) override {
    std::function<void()> depois;
    const IdDeJanela alvo = foco_agora ? foco_agora() : 0;
    {
      std::lock_guard t(m_);
      alvos_.push_back(alvo);
      atalhos_.push_back(atalho);
      std::vector<std::uint32_t> abaixo;
      for (const auto& [tecla, ainda] : seguradas_)
        if (!ainda || ainda()) abaixo.push_back(tecla);
      if (auto f = enviar(teclas_de(atalho)); !f) return f;
      abaixo_na_colagem_.push_back(std::move(abaixo));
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

  std::expected<std::vector<std::uint32_t>, FalhaDeTecla> seguradas(std::span<const std::uint32_t> teclas) override {
    std::lock_guard t(m_);
    ++consultas_;
    std::vector<std::uint32_t> r;
    for (const std::uint32_t tecla : teclas)
      if (auto i = seguradas_.find(tecla); i != seguradas_.end() && (!i->second || i->second())) r.push_back(tecla);
    return r;
  }
  std::expected<void, FalhaDeTecla> soltar(std::span<const std::uint32_t> teclas) override {
    std::lock_guard t(m_);
    for (const std::uint32_t tecla : teclas) {
      auto i = seguradas_.find(tecla);
      if (i == seguradas_.end() || (i->second && !i->second())) continue;
      eventos_.push_back(std::to_string(tecla) + "-");
      if (!recusar_soltura_) seguradas_.erase(i);
    }
    return {};
  }

  // `ainda` empty: held until let go.
  void segurar(std::uint32_t tecla, std::function<bool()> ainda = {}) {
    std::lock_guard t(m_);
    seguradas_[tecla] = std::move(ainda);
  }
  void recusar_soltura() {
    std::lock_guard t(m_);
    recusar_soltura_ = true;
  }
  // For every paste sent, the keys that were down as it went out.
  std::vector<std::vector<std::uint32_t>> abaixo_na_colagem() const {
    std::lock_guard t(m_);
    return abaixo_na_colagem_;
  }
  int consultas() const {
    std::lock_guard t(m_);
    return consultas_;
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
  std::vector<AtalhoDeColar> atalhos() const {
    std::lock_guard t(m_);
    return atalhos_;
  }
  // The window that has the focus now, for `alvos` (set once, before the first paste).
  std::function<IdDeJanela()> foco_agora;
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

  static std::vector<std::string> teclas_de(AtalhoDeColar atalho) {
    switch (atalho) {
      case AtalhoDeColar::ctrl_shift_v: return {"ctrl+", "shift+", "v+", "v-", "shift-", "ctrl-"};
      case AtalhoDeColar::shift_insert: return {"shift+", "insert+", "insert-", "shift-"};
      case AtalhoDeColar::ctrl_v: break;
    }
    return {"ctrl+", "v+", "v-", "ctrl-"};
  }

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
  std::vector<AtalhoDeColar> atalhos_;
  std::optional<Falha> falha_;
  int colagens_ = 0;
  std::map<std::uint32_t, std::function<bool()>> seguradas_;
  std::vector<std::vector<std::uint32_t>> abaixo_na_colagem_;
  bool recusar_soltura_ = false;
  int consultas_ = 0;
  std::function<void()> ao_colar;
  std::function<void()> ao_esc;
};

}  // namespace vozelo::plataforma::teste
