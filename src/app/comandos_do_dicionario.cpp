// The page commands of `dicionario` wired to the shared state (see app/comandos_das_areas.hpp).
#include "app/comandos_das_areas.hpp"

#include "nucleo/estado.hpp"
#include "dicionario/comandos.hpp"
#include "dicionario/pacotes.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

void registrar_comandos_do_dicionario(lib::Despachante& d) {
  using namespace dicionario;
  d.registrar_comando("ler_dicionario", [](nucleo::AppState& s) { return ler_dicionario(s.dicionario); });
  d.registrar_comando("salvar_dicionario", [](nucleo::AppState& s, Dicionario novo) {
    auto salvo = salvar_dicionario(s.pasta_de_dados, s.dicionario, std::move(novo));
    // Built here, on the page's save, so the next dictation finds the lookup ready.
    if (salvo) correcoes_de(s.dicionario, s.correcoes_prontas);
    return salvo;
  });
  d.registrar_comando("ler_pacotes", [](nucleo::AppState& s) { return ler_pacotes(s.dicionario); });
}

}  // namespace vozelo::app
