// The shell's own page commands (see app/comandos.hpp).
#include "app/comandos.hpp"

#include <chrono>

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "nucleo/aplicar_config.hpp"
#include "app/montagem_da_barra.hpp"
#include "lib/diario.hpp"
#include "lib/resguardo.hpp"
#include "lib/sons.hpp"

namespace vozelo::app {

using namespace lib;

Config ler_config(nucleo::AppState& estado) { return estado.config.copia(); }

std::expected<void, std::string> salvar_config(nucleo::Aplicativo& app, nucleo::AppState& estado, Config nova) {
  // The outcome of aplicar_config is passed on unchanged, so a refused save reaches the page as
  // its error text.
  return aplicar_config(app, estado, std::move(nova));
}

void tocar_som(nucleo::Aplicativo& app, nucleo::AppState& estado, const std::string& nome) {
  // Reads the one flag in place instead of copying the whole Config for each sound.
  const bool ligado = estado.config.com([](const Config& c) { return c.som_ligado; });
  if (ligado) tocar_som_por_nome(app.plataforma.tocador.get(), nome);
}

namespace {

// Whole milliseconds since a recorded instant: a start at 1,000 ms read at 1,450 ms gives 450. The
// monotonic clock keeps changes of the wall clock out of the result.
long long ms_desde(nucleo::Aplicativo& app, const nucleo::InstanteUnico& instante) {
  const auto inicio = instante.ler();
  // An instant that was never recorded gives 0, so the caller cannot tell it from no time passed;
  // front_montou therefore checks partida_do_processo itself before logging.
  if (!inicio) return 0;
  const auto passado = app.relogio.monotono() - *inicio;
  return std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(passado).count());
}

}  // namespace

void front_montou(nucleo::Aplicativo& app) {
  // exchange returns the previous value, so only the first call goes on. A page that loads again
  // neither creates the bar nor logs its start time a second time.
  if (app.processo.front_montado.exchange(true)) return;
  criar_barra_uma_vez(app);
  escrever_no_diario(fmt::format("[tela] o front montou em {} ms", ms_desde(app, app.processo.inicio_do_processo)));
  // The line above counts from the setup step; what came before it (libraries, the toolkit, the first
  // window) shows only against the process start.
  if (app.processo.partida_do_processo.ler())
    escrever_no_diario(fmt::format("[tela] o front montou em {} ms desde o inicio do processo",
                                   ms_desde(app, app.processo.partida_do_processo)));
}

void anota_no_diario(const std::string& texto) {
  // The page's text is outside text: its control characters are escaped so it stays one log line.
  escrever_no_diario(fmt::format("[tela] {}", texto_de_fora(base::cortar_em_pontos(texto, kMaximoDaAnotacao))));
}

bool bandeja_presente(nucleo::Aplicativo& app) { return app.processo.bandeja_presente.load(); }

std::vector<std::string> arquivos_retidos(nucleo::Aplicativo& app) {
  const auto estado = app.ler_estado();
  // Before the state is placed the answer is the same empty list as when no file is held.
  if (!estado) return {};
  return lib::motivos_retidos_em(estado->pasta_de_dados);
}

std::vector<std::pair<std::string, std::string>> listar_ancoras() {
  // A vector of pairs keeps the order written here; a map sorted by key would put "direita" first
  // instead of "rodape".
  return {{"rodape", "Rodapé, no centro"},
          {"topo", "Topo, no centro"},
          {"esquerda", "Canto inferior esquerdo"},
          {"direita", "Canto inferior direito"},
          {"topo-esquerda", "Canto superior esquerdo"},
          {"topo-direita", "Canto superior direito"},
          {"livre", "Onde eu arrastei"}};
}

void registrar_comandos_do_nucleo(Despachante& d) {
  // The quoted names are what the pages call. A C++ function can be renamed freely, but changing
  // its string breaks the callers.
  d.registrar_comando("ler_config", ler_config);
  d.registrar_comando("salvar_config", salvar_config);
  d.registrar_comando("tocar_som", tocar_som);
  d.registrar_comando("front_montou", front_montou);
  d.registrar_comando("bandeja_presente", bandeja_presente);
  d.registrar_comando("arquivos_retidos", arquivos_retidos);
  d.registrar_comando("anota_no_diario", anota_no_diario);
  d.registrar_comando("listar_ancoras", listar_ancoras);
}

}  // namespace vozelo::app
