// The floating bar window (see barra/barra.hpp).
#include "barra/barra.hpp"

#include "barra/geometria.hpp"
#include "barra/perfil.hpp"
#include "lib/diario.hpp"
#include "lib/eventos.hpp"

namespace vozelo::barra {

using lib::escrever_no_diario;

// Created hidden and unfocused, so that making the window takes no keyboard focus from the program
// in use; garantir shows it later.
plataforma::AtributosDeJanela atributos_da_barra() {
  plataforma::AtributosDeJanela a;
  a.rotulo = std::string(kRotuloDaBarra);
  a.pagina = "barra.html";
  a.titulo = "Vozelo";
  a.largura = kLarguraLogica;
  a.altura = kAlturaLogica;
  a.sem_moldura = true;
  a.transparente = true;
  a.redimensionavel = false;
  a.sempre_no_topo = true;
  a.visivel = false;
  a.focada = false;
  a.na_barra_de_tarefas = false;
  // An idle bar nobody placed yet must never eat a click meant for the window below it.
  a.ignora_mouse = true;
  return a;
}

// Bars are built here rather than by the constructor alone: the queued work relies on
// weak_from_this, which needs a shared owner, and the monitor callback needs a weak reference so
// that it neither keeps the bar alive nor runs on a destroyed one.
std::shared_ptr<Barra> Barra::nova(plataforma::Aplicacao& aplicacao, plataforma::Janelas* janelas,
                                   plataforma::DestinoDeEventos* eventos, base::Agendador& tarefas,
                                   base::Relogio& relogio, FontesDaBarra fontes) {
  auto barra = std::make_shared<Barra>(aplicacao, janelas, eventos, tarefas, relogio, std::move(fontes));
  if (janelas)
    janelas->ao_mudar_monitores([fraca = std::weak_ptr<Barra>(barra)] {
      if (auto b = fraca.lock()) b->monitores_mudaram();
    });
  return barra;
}

Barra::Barra(plataforma::Aplicacao& aplicacao, plataforma::Janelas* janelas, plataforma::DestinoDeEventos* eventos,
             base::Agendador& tarefas, base::Relogio& relogio, FontesDaBarra fontes)
    : aplicacao_(aplicacao),
      janelas_(janelas),
      eventos_(eventos),
      tarefas_(tarefas),
      relogio_(relogio),
      fontes_(std::move(fontes)) {}

// Looked up by label at each use, because the window can be destroyed and made again between two
// calls.
plataforma::Janela* Barra::janela() { return janelas_ ? janelas_->achar(kRotuloDaBarra) : nullptr; }

// Posts work to the application's loop, which is how callers outside it reach the window. Work
// still queued when the bar is gone does nothing. Methods without this step, such as garantir and
// those ending in _agora, act at once.
void Barra::no_laco(std::function<void(Barra&)> f) {
  aplicacao_.postar([fraca = weak_from_this(), f = std::move(f)] {
    if (auto eu = fraca.lock()) f(*eu);
  });
}

void Barra::agendar_criar(lib::Config config) {
  no_laco([config = std::move(config)](Barra& b) { b.criar_barra(config); });
}

void Barra::criar_barra(const lib::Config& config) {
  if (!janelas_) return;
  if (!config.barra_ligada) {
    destruir_agora();
    return;
  }
  if (!criar_janela()) {
    escrever_no_diario("[barra] nao consegui criar a janela");
    return;
  }
  // Also moves a window that already existed, which criar_janela leaves where it is.
  posicionar(config.barra_ancora, posicao_salva(config.barra_x, config.barra_y));
  if (eventos_) emitir_barra(*eventos_, perfil_da_barra(config, fontes_.estilos ? fontes_.estilos() : estilos::ListaDeEstilos{}));
  // A bar in use (a dictation it shows, adjust mode) stays on screen: before the presentation released
  // dictation, it is what shows that the microphone is open.
  if (!pode_sumir() || vigia_ativo_.load())
    garantir();
  else
    esconder_agora();
}

// A source that was not given counts as false, so with neither present the bar may hide.
bool Barra::pode_sumir() const {
  if (fontes_.ditado_liberado && fontes_.ditado_liberado()) return false;
  return !(fontes_.ditado_em_curso && fontes_.ditado_em_curso());
}

std::expected<void, std::string> Barra::criar_janela() {
  if (!janelas_) return std::unexpected(std::string("o programa não tem janelas"));
  if (janela()) return {};
  auto criada = janelas_->criar(atributos_da_barra());
  if (!criada) return std::unexpected(std::move(criada.error()));
  pedido_de_pintura_.em_repouso();
  // A new window is placed at once, wherever it is re-created from; the window system's own placement
  // could put it anywhere.
  if (fontes_.config) {
    const lib::Config c = fontes_.config();
    posicionar(c.barra_ancora, posicao_salva(c.barra_x, c.barra_y));
  }
  return {};
}

void Barra::posicionar(std::string_view ancora, std::optional<plataforma::Posicao> salva) {
  plataforma::Janela* j = janela();
  if (!j) return;
  const auto monitores = janelas_->monitores();
  const auto destino = destino_da_barra(ancora, salva, janelas_->monitor_principal(), monitores, tamanho());
  if (destino) (void)j->mover(*destino);
}

std::optional<plataforma::Tamanho> Barra::tamanho() {
  plataforma::Janela* j = janela();
  if (!j) return std::nullopt;
  auto t = j->tamanho_externo();
  if (!t) return std::nullopt;
  return *t;
}

// Placed again from the saved settings, not from where the window is now. With no window there is
// nothing to do, since a new one is placed when made.
void Barra::monitores_mudaram() {
  if (!janela() || !fontes_.config) return;
  const lib::Config c = fontes_.config();
  posicionar(c.barra_ancora, posicao_salva(c.barra_x, c.barra_y));
}

std::optional<plataforma::Posicao> Barra::trazer_para_dentro() {
  plataforma::Janela* j = janela();
  const auto p = posicao();
  if (!j || !p) return p;
  // When the window cannot tell its size, the standard size at the main monitor's scale is used
  // instead.
  const auto m = medidas_da_barra(janelas_->monitor_principal().value_or(plataforma::Monitor{}).escala);
  const plataforma::Tamanho t = tamanho().value_or(plataforma::Tamanho{m.largura, m.altura});
  const auto dentro = dentro_de_um_monitor(*p, t, janelas_->monitores());
  if (dentro != *p) (void)j->mover(dentro);
  return dentro;
}

void Barra::garantir() {
  if (!janelas_) return;
  plataforma::Janela* j = janela();
  if (!j) {
    escrever_no_diario("[barra] a janela tinha sumido, recriando");
    if (!criar_janela() || !(j = janela())) {
      escrever_no_diario("[barra] nao consegui recriar a janela");
      return;
    }
  }
  (void)j->mostrar();
  (void)j->manter_no_topo(true);
  (void)j->elevar();
}

// The window work is queued, but the watch flag is set at once, so a hide check posted by repousar
// that runs afterwards finds it and leaves the bar up.
void Barra::mostrar() {
  no_laco([](Barra& b) { b.garantir(); });
  acordar_vigia();
  pedido_de_pintura_.marcar(relogio_.monotono());
}

void Barra::esperar_pintura() { pedido_de_pintura_.marcar(relogio_.monotono()); }

void Barra::acordar_vigia() {
  if (!vigia_ativo_.exchange(true)) {
    // The number tells chains apart. If chain 1 is asleep when the bar is hidden and shown again,
    // chain 2 starts and the flag is true once more; when chain 1 wakes, 1 differs from 2 and it
    // stops, so only one keeps raising the window.
    const std::uint64_t geracao = ++geracao_do_vigia_;
    tarefas_.depois(kCicloDoVigia, [fraca = weak_from_this(), geracao] {
      if (auto eu = fraca.lock()) eu->vigiar(geracao, 1);
    });
  }
}

void Barra::vigiar(std::uint64_t geracao, int ciclo) {
  if (!vigia_ativo_.load() || geracao_do_vigia_.load() != geracao) return;
  no_laco([](Barra& b) {
    if (plataforma::Janela* j = b.janela()) (void)j->elevar();
  });
  // Cycles count from 1 up to and including kCiclosDoVigia, one raise in each; after the last, the
  // raising stops but the bar is not hidden.
  if (ciclo < kCiclosDoVigia) {
    tarefas_.depois(kCicloDoVigia, [fraca = weak_from_this(), geracao, ciclo] {
      if (auto eu = fraca.lock()) eu->vigiar(geracao, ciclo + 1);
    });
    return;
  }
  vigia_ativo_.store(false);
  escrever_no_diario("[barra] o vigia do topo se aposentou por tempo");
}

void Barra::esconder() {
  vigia_ativo_.store(false);
  no_laco([](Barra& b) {
    if (plataforma::Janela* j = b.janela()) (void)j->esconder();
  });
}

void Barra::esconder_agora() {
  vigia_ativo_.store(false);
  if (plataforma::Janela* j = janela()) (void)j->esconder();
}

void Barra::destruir() {
  no_laco([](Barra& b) { b.destruir_agora(); });
}

void Barra::destruir_agora() {
  if (plataforma::Janela* j = janela()) (void)j->destruir();
}

void Barra::repousar() {
  vigia_ativo_.store(false);
  pedido_de_pintura_.em_repouso();
  // Shown only for the dictation that has just ended: hidden again, as the set-up keeps it until then.
  // A dictation started meanwhile keeps it: it is counted before it asks for the bar.
  no_laco([](Barra& b) {
    // Tested when the work runs, not when it was posted, and the flag also protects a bar that
    // mostrar or adjust mode has just claimed.
    if (b.pode_sumir() && !b.vigia_ativo_.load()) b.esconder_agora();
  });
}

// Uses the same clock as the mark set by mostrar, so the two times can be compared.
bool Barra::registrar_pintura(std::int32_t ms_da_pagina) {
  return pedido_de_pintura_.registrar(ms_da_pagina, relogio_.monotono());
}

void Barra::recriar_parada() {
  no_laco([](Barra& b) {
    escrever_no_diario("[barra] o compositor parou: recriando a janela no lugar dela");
    // The window system destroys the window within this call, so the set-up below makes a new one.
    b.destruir_agora();
    // The settings are read afresh, and criar_barra shows the new window only if a dictation or
    // the watch needs it.
    if (b.fontes_.config) b.criar_barra(b.fontes_.config());
  });
}

void Barra::ajustar(bool ligar) {
  no_laco([ligar](Barra& b) {
    (void)b.criar_janela();
    b.ajustar_mouse(ligar);
    // Adjust mode, and the rest that follows it, paint nothing the paint check waits for.
    b.pedido_de_pintura_.em_repouso();
    if (ligar) {
      b.garantir();
      b.acordar_vigia();
    } else {
      // Stops the raising only; the window is not hidden here.
      b.vigia_ativo_.store(false);
    }
    // Sent last, so the window has already been told to take the mouse when the page learns that
    // adjust mode is on.
    if (b.eventos_) lib::emitir(*b.eventos_, kEventoDeAjuste, base::json::Valor(ligar));
  });
}

// Unlike criar_barra, makes the window even when the settings have the bar switched off, and does
// not hide one already visible.
void Barra::preparar_janela(bool mostrar) {
  no_laco([mostrar](Barra& b) {
    if (!b.janelas_) return;
    if (!b.criar_janela()) {
      escrever_no_diario("[barra] nao consegui criar a janela");
      return;
    }
    if (mostrar) b.garantir();
  });
}

void Barra::emitir_perfil(const estilos::ListaDeEstilos& estilos) {
  if (eventos_ && fontes_.config) emitir_barra(*eventos_, perfil_da_barra(fontes_.config(), estilos));
}

void Barra::ajustar_mouse(bool ligar) {
  plataforma::Janela* j = janela();
  if (!j) return;
  // The page drags the window itself, so a press must reach it.
  (void)j->ignorar_mouse(!ligar);
}

std::optional<plataforma::Posicao> Barra::posicao() {
  plataforma::Janela* j = janela();
  if (!j) return std::nullopt;
  auto p = j->posicao_externa();
  if (!p) return std::nullopt;
  return *p;
}

// The main monitor's work area, even if the bar stands on another one.
std::optional<plataforma::Retangulo> Barra::area() {
  if (!janela()) return std::nullopt;
  const auto m = janelas_->monitor_principal();
  if (!m) return std::nullopt;
  return m->area_de_trabalho;
}

std::uintptr_t Barra::janela_nativa() {
  plataforma::Janela* j = janela();
  return j ? j->identificador_nativo() : 0;
}

}  // namespace vozelo::barra
