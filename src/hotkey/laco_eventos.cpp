/*
 * Turns hotkey messages into dictation actions on a single thread. On each turn the loop waits for
 * a message, a timeout or the closing of the channel, `tratar` moves the phase and names an
 * action, and `concluir` carries it out. Holding the key records until its release; a short tap
 * followed by a second press locks the recording until the next press. The phase belongs to the
 * loop alone, and other code learns of the lock through `travado`.
 */
#include "hotkey/laco_eventos.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <string>

#include "base/linha.hpp"
#include "lib/diario.hpp"

namespace vozelo::hotkey {

EntradaDoLaco::Recebido EntradaDoCanal::receber(std::optional<Instante> prazo) {
  // Without a deadline the wait has no time limit, so an empty answer can only mean that the
  // channel closed.
  if (!prazo) {
    if (auto m = canal_->receber()) return std::move(*m);
    return Fechou{};
  }
  if (auto m = canal_->receber_ate(*prazo)) return std::move(*m);
  // The channel's wait ends early only when the channel is closed and empty.
  if (std::chrono::steady_clock::now() < *prazo) return Fechou{};
  return Esgotou{};
}

namespace {

enum class Acao { nenhuma, iniciar, parar };

class Laco {
 public:
  Laco(EntradaDoLaco& entrada, DependenciasDoLaco& deps) : entrada_(entrada), deps_(deps) {}

  void rodar() {
    for (;;) {
      const Instante agora = entrada_.agora();
      const auto espera = fase_ == FaseDoAtalho::esperando_segundo_toque
                              ? std::chrono::duration_cast<Instante::duration>(kEsperaNoToque)
                              : std::chrono::duration_cast<Instante::duration>(kEsperaLonga);
      std::optional<Instante> ate;
      // When adding the wait would overflow the clock's range, no deadline is passed and the loop
      // waits without one.
      if (agora <= Instante::max() - espera) ate = agora + espera;
      auto recebido = entrada_.receber(ate);
      if (std::holds_alternative<EntradaDoLaco::Fechou>(recebido)) return;
      if (auto* evento = std::get_if<EventoHotkey>(&recebido)) {
        // The message's own time decides, not the moment it is handled, so a late turn of the loop
        // does not stretch the window. With a deadline of 500, a press stamped 499 locks the
        // recording, while one stamped 500 first ends the old dictation and then starts a new one.
        if (fase_ == FaseDoAtalho::esperando_segundo_toque && evento->instante >= prazo_do_toque_) {
          fase_ = FaseDoAtalho::parado;
          concluir(Acao::parar);
        }
        concluir(tratar(*evento));
      } else if (fase_ == FaseDoAtalho::esperando_segundo_toque && entrada_.agora() >= prazo_do_toque_) {
        fase_ = FaseDoAtalho::parado;
        concluir(Acao::parar);
      } else {
        // A plain timeout still goes through `concluir`, which announces the locked state again
        // while it lasts.
        concluir(Acao::nenhuma);
      }
    }
  }

 private:
  // Updates the phase before returning, since `concluir` reads it. A double tap goes `parado`,
  // `segurando`, `esperando_segundo_toque`, `travado`; the third press returns to `parado` and
  // stops.
  Acao tratar(const EventoHotkey& e) {
    switch (e.tipo) {
      case EventoHotkey::Tipo::apertou:
        switch (fase_) {
          case FaseDoAtalho::parado:
            apertou_em_ = e.instante;
            fase_ = FaseDoAtalho::segurando;
            return Acao::iniciar;
          case FaseDoAtalho::esperando_segundo_toque: fase_ = FaseDoAtalho::travado; return Acao::nenhuma;
          case FaseDoAtalho::travado: fase_ = FaseDoAtalho::parado; return Acao::parar;
          // A repeated press while the key is held must not start a second dictation.
          case FaseDoAtalho::segurando: return Acao::nenhuma;
        }
        return Acao::nenhuma;
      case EventoHotkey::Tipo::soltou: {
        // The release that follows a locking or stopping press arrives here in another phase and
        // changes nothing.
        if (fase_ != FaseDoAtalho::segurando) return Acao::nenhuma;
        // A release stamped earlier than its press counts as held for 0 ms instead of a negative
        // time.
        const auto segurou =
            std::max(std::chrono::milliseconds(0),
                     std::chrono::duration_cast<std::chrono::milliseconds>(e.instante - apertou_em_));
        if (segurou > kMaiorToque) {
          fase_ = FaseDoAtalho::parado;
          return Acao::parar;
        }
        // Recording goes on after a short tap, because a second press may still lock it; the stop
        // comes once the window has run out.
        fase_ = FaseDoAtalho::esperando_segundo_toque;
        prazo_do_toque_ = e.instante + kJanelaDoSegundoToque;
        return Acao::nenhuma;
      }
      case EventoHotkey::Tipo::tecla: {
        const std::string linha = fmt::format("[hotkey] tecla {} {}", e.nome, e.baixa ? "desceu" : "subiu");
        lib::registrar(deps_.registrar, linha);
        if (deps_.emitir) {
          base::json::Valor dados{base::json::Objeto{}};
          dados.por("nome", e.nome);
          dados.por("baixa", e.baixa);
          deps_.emitir("vozelo:tecla", dados);
        }
        return Acao::nenhuma;
      }
      case EventoHotkey::Tipo::trocar_modo: deps_.acoes.trocar_modo_por_atalho(); return Acao::nenhuma;
    }
    return Acao::nenhuma;
  }

  void concluir(Acao acao) {
    if (acao == Acao::parar) {
      // The release still sees whether the recording it ends was hands-free.
      deps_.acoes.soltar_ditado();
      deps_.travado.store(false);
    } else {
      // Stored before the start, so a new dictation does not begin with the flag of an earlier
      // one.
      deps_.travado.store(fase_ == FaseDoAtalho::travado);
      if (acao == Acao::iniciar) deps_.acoes.iniciar_ditado();
    }
    if (fase_ == FaseDoAtalho::travado) deps_.acoes.emitir_estado_travado();
  }

  EntradaDoLaco& entrada_;
  DependenciasDoLaco& deps_;
  FaseDoAtalho fase_ = FaseDoAtalho::parado;
  Instante apertou_em_{};
  Instante prazo_do_toque_{};
};

}  // namespace

void laco_eventos_hotkey(EntradaDoLaco& entrada, DependenciasDoLaco deps) { Laco(entrada, deps).rodar(); }

std::jthread iniciar_laco_eventos_hotkey(std::shared_ptr<CanalHotkey> canal, DependenciasDoLaco deps) {
  // The closure owns the channel share and the dependencies, so both last as long as the thread
  // runs.
  return std::jthread([canal = std::move(canal), deps = std::move(deps)]() mutable {
    base::nomear_esta_linha("vozelo-atalho");
    EntradaDoCanal entrada(canal);
    try {
      laco_eventos_hotkey(entrada, std::move(deps));
    } catch (const std::exception& e) {
      // Writes to the log directly because `deps`, with its own logger, was moved into the loop.
      // An exception leaving the thread function would end the process.
      lib::escrever_no_diario(fmt::format("[hotkey] o laco de eventos parou: {}", e.what()));
    }
  });
}

}  // namespace vozelo::hotkey
