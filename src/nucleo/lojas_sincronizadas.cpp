/*
 * Binds the dictionary, the styles and the text shortcuts to the functions that give their commit
 * mutex and reload them from the data folder. The entries keep no `AppState`: the caller passes
 * one to each function pointer.
 */
#include "nucleo/lojas_sincronizadas.hpp"

#include <array>

#include "atalhos/atalhos.hpp"
#include "dicionario/dicionario.hpp"
#include "dicionario/pacotes.hpp"
#include "estilos/estilo.hpp"
#include "nucleo/estado.hpp"

namespace vozelo::nucleo {

std::span<const LojaSincronizada> lojas_sincronizadas() {
  // Built once, at the first call, so the returned span stays valid afterwards.
  static const std::array<LojaSincronizada, 3> lojas = {{
      {dicionario::declaracao_do_dicionario(),
       [](AppState& e) -> base::TravaOrdenada& { return e.dicionario.trava_de_gravacao(); },
       [](AppState& e) {
         e.dicionario.carregar([&] { return dicionario::carregar_dicionario(e.pasta_de_dados); });
         // Runs after the load, so the lookup is built from the value just read.
         dicionario::correcoes_de(e.dicionario, e.correcoes_prontas);
       }},
      {estilos::declaracao_dos_estilos(),
       [](AppState& e) -> base::TravaOrdenada& { return e.estilos.trava_de_gravacao(); },
       [](AppState& e) { e.estilos.carregar([&] { return estilos::carregar_estilos(e.pasta_de_dados); }); }},
      {atalhos::declaracao_dos_atalhos(),
       [](AppState& e) -> base::TravaOrdenada& { return e.atalhos.trava_de_gravacao(); },
       [](AppState& e) {
         e.atalhos.carregar([&] { return atalhos::carregar_atalhos(e.pasta_de_dados); });
         atalhos::atalhos_de(e.atalhos, e.atalhos_prontos);
       }},
  }};
  return lojas;
}

}  // namespace vozelo::nucleo
