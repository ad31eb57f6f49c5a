// The floating bar's assembly (see app/montagem_da_barra.hpp).
#include "app/montagem_da_barra.hpp"

namespace vozelo::app {

// The sources read `estado` each time they are called, so the bar sees settings changed after this
// point; they hand out copies, not references into the shared state.
std::shared_ptr<barra::Barra> montar_barra(nucleo::Aplicativo& app, nucleo::AppState& estado) {
  if (!app.janelas) return nullptr;
  barra::FontesDaBarra fontes;
  fontes.config = [&estado] { return estado.config.copia(); };
  fontes.estilos = [&estado] { return estado.estilos.copia(); };
  fontes.ditado_liberado = [&estado] { return ditado_liberado(estado); };
  // Either signal is enough: with `em_ditado` already false and `ditados_em_curso` at 1, a
  // dictation still counts as in progress.
  fontes.ditado_em_curso = [&estado] {
    return estado.sinais.em_ditado.load() || estado.sinais.ditados_em_curso.load() > 0;
  };
  return barra::Barra::nova(app.aplicacao, app.janelas, app.eventos, app.tarefas, app.relogio, std::move(fontes));
}

// With a null `barra`, or once the bar is gone, `lock` gives null and both calls do nothing.
void ligar_barra_ao_ditado(ditado::ServicosDoDitado& ditado, const std::shared_ptr<barra::Barra>& barra) {
  ditado.mostrar_barra = [fraca = std::weak_ptr<barra::Barra>(barra)] {
    if (auto b = fraca.lock()) b->mostrar();
  };
  ditado.barra_vai_pintar = [fraca = std::weak_ptr<barra::Barra>(barra)] {
    if (auto b = fraca.lock()) b->esperar_pintura();
  };
}

void agendar_barra_depois_do_painel(nucleo::Aplicativo& app) {
  app.tarefas.depois(kEsperaPelaBarra, [&app] { criar_barra_uma_vez(app); });
}

void criar_barra_uma_vez(nucleo::Aplicativo& app) {
  nucleo::AppState* estado = app.ler_estado();
  // The exchange must stay last: a call made before the state or the bar exists returns earlier
  // and does not use up the single chance.
  if (!estado || !estado->barra || app.processo.barra_agendada.exchange(true)) return;
  estado->barra->agendar_criar(estado->config.copia());
}

void mostrar_janela_da_barra(nucleo::AppState& estado) {
  if (estado.barra) estado.barra->preparar_janela(true);
}

}  // namespace vozelo::app
