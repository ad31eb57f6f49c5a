// Double of the foreground window: windows described in memory, one of them active; `ativar` makes a window
// active at once (or is refused), and every activation request is recorded. A window removed with `fechar`
// answers every query with its failure value. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/janela_em_foco.hpp"

namespace vozelo::plataforma::teste {

struct JanelaDescrita {
  std::optional<std::string> titulo;
  std::optional<std::string> executavel;
  std::optional<std::string> classe;
  std::optional<std::uint64_t> processo;
  IdDeJanela dono = 0;  // 0: its own root owner
  bool nossa = false;
  bool menu_iniciar = false;
  bool area_de_trabalho = false;
};

class JanelaEmFocoFalsa final : public JanelaEmFoco {
 public:
  void abrir(IdDeJanela id, JanelaDescrita j) {
    std::lock_guard t(m_);
    // Opening an id that is already there replaces its whole description; the active window and
    // the recorded requests stay as they were.
    janelas_[id] = std::move(j);
  }
  void fechar(IdDeJanela id) {
    std::lock_guard t(m_);
    janelas_.erase(id);
    // Closing the active window leaves none active, so `ativa` returns 0 until `trazer` or an
    // accepted `ativar`.
    if (ativa_ == id) ativa_ = 0;
  }
  // Makes a window active as the user would (no request is recorded).
  void trazer(IdDeJanela id) {
    std::lock_guard t(m_);
    // The id is not looked up: a window that was never described can be active, and then `ativa`
    // returns it while `existe` says false.
    ativa_ = id;
  }
  void recusar_ativar(bool recusar) {
    std::lock_guard t(m_);
    recusar_ = recusar;
  }
  std::vector<IdDeJanela> ativacoes() const {
    std::lock_guard t(m_);
    return ativacoes_;
  }

  IdDeJanela ativa() override {
    std::lock_guard t(m_);
    return ativa_;
  }
  IdDeJanela dono_raiz(IdDeJanela id) override {
    std::lock_guard t(m_);
    const auto* j = achar(id);
    if (!j) return 0;
    // Only one step is taken, so `dono` must already hold the root: if 3 has owner 2 and 2 has
    // owner 1, asking for 3 gives 2, not 1.
    return j->dono != 0 ? j->dono : id;
  }
  std::optional<std::string> titulo(IdDeJanela id) override { return campo(id, &JanelaDescrita::titulo); }
  std::optional<std::string> executavel(IdDeJanela id) override { return campo(id, &JanelaDescrita::executavel); }
  std::optional<std::string> classe(IdDeJanela id) override { return campo(id, &JanelaDescrita::classe); }
  std::optional<std::uint64_t> processo(IdDeJanela id) override { return campo(id, &JanelaDescrita::processo); }
  bool e_nossa(IdDeJanela id) override {
    std::lock_guard t(m_);
    const auto* j = achar(id);
    return j && j->nossa;
  }
  bool existe(IdDeJanela id) override {
    std::lock_guard t(m_);
    return achar(id) != nullptr;
  }
  bool ativar(IdDeJanela id) override {
    std::lock_guard t(m_);
    // Recorded before the checks, so `ativacoes` also holds the refused requests and those for
    // unknown windows.
    ativacoes_.push_back(id);
    if (recusar_ || !achar(id)) return false;
    ativa_ = id;
    return true;
  }
  bool e_menu_iniciar(IdDeJanela id) override {
    std::lock_guard t(m_);
    const auto* j = achar(id);
    return j && j->menu_iniciar;
  }
  bool e_area_de_trabalho(IdDeJanela id) override {
    std::lock_guard t(m_);
    const auto* j = achar(id);
    return j && j->area_de_trabalho;
  }

 private:
  // Call with `m_` held, and use the pointer only while it is held: it points into the map, and
  // `fechar` would leave it dangling. Id 0 is never found, even if a description was stored under
  // it.
  const JanelaDescrita* achar(IdDeJanela id) const {
    if (id == 0) return nullptr;
    const auto it = janelas_.find(id);
    return it == janelas_.end() ? nullptr : &it->second;
  }
  template <class T>
  std::optional<T> campo(IdDeJanela id, std::optional<T> JanelaDescrita::*membro) {
    // The lock is taken here, so the four text and process queries must not lock first: the mutex
    // is not recursive. An unknown window and a field left unset both give an empty optional.
    std::lock_guard t(m_);
    const auto* j = achar(id);
    if (!j) return std::nullopt;
    return j->*membro;
  }

  mutable std::mutex m_;
  std::map<IdDeJanela, JanelaDescrita> janelas_;
  IdDeJanela ativa_ = 0;
  bool recusar_ = false;
  std::vector<IdDeJanela> ativacoes_;
};

}  // namespace vozelo::plataforma::teste
