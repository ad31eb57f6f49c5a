/*
 * Key events update one state record under a single lock, and whatever must leave the handler (a
 * Ctrl tap, messages on the channel) is gathered in locals there and carried out after unlocking.
 * A combination is a list of tokens, each a group of interchangeable keys, and it is held when
 * every token has at least one key down. `tratar_tecla` drops echoes and repeats, lets
 * `avancar_combinacao` advance the state, then silences actions during captures. The setters edit
 * the same state, so a combination installed while its keys are down must recompute the hold
 * flags.
 */
#include "hotkey/manipulador.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vozelo::hotkey {
namespace {

// Extra held keys do not matter. An empty combination would count as held, so `avancar_combinacao`
// tests for that first.
bool segurada(const Combinacao& c, const std::set<TeclaVirtual>& apertadas) {
  return std::ranges::all_of(c, [&](const Token& t) {
    return std::ranges::any_of(t, [&](TeclaVirtual k) { return apertadas.contains(k); });
  });
}

// The sets drop order and repetition and iterate in sorted order, which `std::ranges::includes` in
// `contida_em` requires.
std::set<std::set<TeclaVirtual>> como_conjunto(const Combinacao& c) {
  std::set<std::set<TeclaVirtual>> s;
  for (const Token& t : c) s.insert(std::set<TeclaVirtual>(t.begin(), t.end()));
  return s;
}

// 163 is also named Ctrl below but is left out, so that key is never taken for an echo.
bool e_ctrl_injetavel(TeclaVirtual t) { return t == 17 || t == 162; }

std::string aparar(std::string_view t) {
  const auto espaco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!t.empty() && espaco(t.front())) t.remove_prefix(1);
  while (!t.empty() && espaco(t.back())) t.remove_suffix(1);
  return std::string(t);
}

}  // namespace

std::optional<std::string> nome_da_tecla(TeclaVirtual t) {
  switch (t) {
    case 9: return "Tab";
    case 16: case 160: case 161: return "Shift";
    case 17: case 162: case 163: return "Ctrl";
    case 18: case 164: case 165: return "Alt";
    case 20: return "CapsLock";
    case 27: return "Esc";
    case 32: return "Space";
    case 91: case 92: return "Win";
    default: break;
  }
  if (t >= 112 && t <= 123) {
    // Appended rather than "F" + …: GCC 12's optimiser warns (falsely) on the insert that form makes.
    std::string nome = "F";
    // 112 gives F1, 119 gives F8 and 123 gives F12.
    nome += std::to_string(t - 111);
    return nome;
  }
  return std::nullopt;
}

bool mesma_combinacao(const Combinacao& a, const Combinacao& b) { return como_conjunto(a) == como_conjunto(b); }

// Tokens are compared whole: one that lists only some of another's alternatives does not match it.
// Equal combinations contain each other.
bool contida_em(const Combinacao& parte, const Combinacao& todo) {
  const auto p = como_conjunto(parte), t = como_conjunto(todo);
  return std::ranges::includes(t, p);
}

std::optional<AcaoHotkey> avancar_combinacao(EstadoHotkey& e, TeclaVirtual tecla, bool baixa) {
  if (baixa) {
    e.teclas_apertadas.insert(tecla);
    // Only a press made during the hold counts; keys already down when it began do not, because
    // the flag is cleared at that point.
    if (e.ativo && !contem_tecla(e.combinacao, tecla)) e.outra_tecla = true;
  } else {
    e.teclas_apertadas.erase(tecla);
  }
  bool modo_segurado = false;
  if (e.combinacao_modo && !e.combinacao_modo->empty()) {
    modo_segurado = segurada(*e.combinacao_modo, e.teclas_apertadas);
    // The mode switch is tested first and returns at once, leaving `ativo` as it was. `modo_ativo`
    // then stays set until the combination is broken, so one hold switches the mode once and no
    // dictation starts meanwhile.
    if (modo_segurado && !e.modo_ativo) {
      e.modo_ativo = true;
      return AcaoHotkey::trocar_modo;
    }
    if (!modo_segurado) e.modo_ativo = false;
  }
  if (!e.combinacao.empty() && segurada(e.combinacao, e.teclas_apertadas) && !e.modo_ativo) {
    if (e.ativo) return std::nullopt;
    e.ativo = true;
    e.outra_tecla = false;
    return AcaoHotkey::apertou;
  }
  if (e.ativo) {
    e.ativo = false;
    return AcaoHotkey::soltou;
  }
  return std::nullopt;
}

ManipuladorDeTeclas::ManipuladorDeTeclas(const base::Relogio& relogio) : relogio_(relogio) {}

bool ManipuladorDeTeclas::definir_atalho(std::string_view texto) {
  if (!validar_atalho(texto)) return false;
  // The dereference relies on `validar_atalho` accepting only texts that `ler_combinacao` can
  // parse.
  Combinacao nova = *ler_combinacao(texto);
  bool terminou = false;
  std::shared_ptr<CanalHotkey> canal;
  {
    std::lock_guard trava(trava_);
    if (estado_.combinacao_modo && contida_em(*estado_.combinacao_modo, nova)) return false;
    estado_.combinacao = std::move(nova);
    // Must be read before the next two lines overwrite `ativo` and `calado`, or the end of an
    // announced hold would be lost.
    terminou = estado_.ativo && !estado_.calado;
    estado_.ativo = segurada(estado_.combinacao, estado_.teclas_apertadas) && !estado_.modo_ativo;
    estado_.calado = estado_.ativo;
    canal = canal_;
  }
  if (terminou && canal) (void)canal->enviar(EventoHotkey::soltou(relogio_.monotono()));
  return true;
}

bool ManipuladorDeTeclas::definir_atalho_modo(std::string_view texto) {
  const std::string aparado = aparar(texto);
  if (aparado.empty()) {
    std::lock_guard trava(trava_);
    estado_.combinacao_modo.reset();
    estado_.modo_ativo = false;
    return true;
  }
  auto nova = ler_combinacao(aparado);
  if (!nova || !tem_modificador(*nova)) return false;
  std::lock_guard trava(trava_);
  // Checked under the same lock as the assignment, so the dictation combination cannot change in
  // between.
  if (contida_em(*nova, estado_.combinacao)) return false;
  estado_.combinacao_modo = std::move(*nova);
  estado_.modo_ativo = false;
  return true;
}

void ManipuladorDeTeclas::tratar_tecla(TeclaVirtual tecla, bool baixa) {
  // Read before taking the lock, so waiting for it does not shift the instant.
  const Instante agora = relogio_.monotono();
  std::optional<std::string> nome;
  // What to send once the lock is let go. A flag beside a plain value rather than an optional: GCC's
  // optimiser takes the optional's value for unset on the early returns below and warns.
  bool ha_acao = false;
  AcaoHotkey acao_a_enviar = AcaoHotkey::apertou;
  bool tocar = false;
  std::shared_ptr<CanalHotkey> canal;
  std::shared_ptr<plataforma::TecladoSimulado> teclado;
  {
    std::lock_guard trava(trava_);
    EcoDoCtrl& eco = estado_.eco;
    // An echo press is always dropped. An echo release only when Ctrl is not held: while the user holds
    // it, a release is taken as theirs, so the key can never stay marked as held after the user let go.
    if (e_ctrl_injetavel(tecla) && agora <= eco.ate) {
      int& restantes = baixa ? eco.descidas : eco.subidas;
      if (restantes > 0 && (baixa || !estado_.teclas_apertadas.contains(tecla))) {
        --restantes;
        return;
      }
    }
    // A press of a key already down or a release of one not held changes nothing, so everything
    // past this line is a real transition.
    if (baixa == estado_.teclas_apertadas.contains(tecla)) return;
    // A release is reported when its press was, whatever combination is in force now.
    if (baixa ? contem_tecla(estado_.combinacao, tecla) : estado_.anunciadas.contains(tecla))
      nome = nome_da_tecla(tecla);
    if (nome && baixa)
      estado_.anunciadas.insert(tecla);
    else if (!baixa)
      estado_.anunciadas.erase(tecla);
    const std::atomic<bool>* pendente = apresentacao_.load();
    const bool forcado = !estado_.suspenso && baixa && (tecla == 91 || tecla == 92) && pendente != nullptr &&
                         pendente->load();
    std::optional<AcaoHotkey> acao = avancar_combinacao(estado_, tecla, baixa);
    // Marking the hold as silent mutes its release too, even if the capture is over by then. A
    // hold announced before the capture still sends its release.
    if (acao == AcaoHotkey::apertou && estado_.suspenso) {
      estado_.calado = true;
      acao.reset();
    } else if (acao == AcaoHotkey::soltou && estado_.calado) {
      estado_.calado = false;
      acao.reset();
    } else if (acao == AcaoHotkey::trocar_modo && estado_.suspenso) {
      acao.reset();
    }
    if (forcado)
      tocar = true;
    else if (acao == AcaoHotkey::soltou && !estado_.suspenso && so_modificadores(estado_.combinacao))
      tocar = !estado_.outra_tecla;
    if (tocar) {
      // Leftovers of an expired window are dropped, but those of a live one add up: two taps
      // within 300 ms, with no echo seen yet, expect 4 presses and 4 releases. This is set before
      // the tap is injected because its echoes can arrive at once.
      if (agora > eco.ate) eco.descidas = eco.subidas = 0;
      eco.descidas += kCopiasDoEco;
      eco.subidas += kCopiasDoEco;
      eco.ate = agora + kJanelaDoEco;
    }
    // The copies keep both objects alive after unlocking, even if `ligar_teclado` replaces the
    // keyboard meanwhile.
    canal = canal_;
    teclado = teclado_;
    if (acao) {
      ha_acao = true;
      acao_a_enviar = *acao;
    }
  }
  if (tocar && teclado) teclado->tocar_ctrl();
  if (!canal) return;
  // The key's own message goes out before the action it caused, with the same instant on both.
  if (nome) (void)canal->enviar(EventoHotkey::tecla(std::move(*nome), baixa, agora));
  if (ha_acao) {
    switch (acao_a_enviar) {
      case AcaoHotkey::apertou: (void)canal->enviar(EventoHotkey::apertou(agora)); break;
      case AcaoHotkey::soltou: (void)canal->enviar(EventoHotkey::soltou(agora)); break;
      case AcaoHotkey::trocar_modo: (void)canal->enviar(EventoHotkey::trocar_modo(agora)); break;
    }
  }
}

void ManipuladorDeTeclas::suspender(bool suspenso) {
  std::lock_guard trava(trava_);
  estado_.suspenso = suspenso;
}

bool ManipuladorDeTeclas::ligar_canal(std::shared_ptr<CanalHotkey> canal) {
  std::lock_guard trava(trava_);
  if (canal_) return false;
  canal_ = std::move(canal);
  return true;
}

void ManipuladorDeTeclas::ligar_teclado(std::shared_ptr<plataforma::TecladoSimulado> teclado) {
  std::lock_guard trava(trava_);
  teclado_ = std::move(teclado);
}

void ManipuladorDeTeclas::ligar_apresentacao(const std::atomic<bool>* apresentacao_pendente) {
  apresentacao_.store(apresentacao_pendente);
}

EstadoHotkey ManipuladorDeTeclas::copia_do_estado() const {
  std::lock_guard trava(trava_);
  return estado_;
}

}  // namespace vozelo::hotkey
