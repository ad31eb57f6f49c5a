// Every personal store of the program, each as its area declares it beside its reader: the one list the
// start-up's judgment, the backup's refresh, the whole-folder restore and the hold walk. A new store is one
// more declaration here. Any thread.
#pragma once

#include <optional>
#include <vector>

#include "atalhos/atalhos.hpp"
#include "automatico/mapa.hpp"
#include "dicionario/dicionario.hpp"
#include "estatisticas/estatisticas.hpp"
#include "estilos/estilo.hpp"
#include "lib/config.hpp"
#include "lib/declaracao_de_loja.hpp"

namespace vozelo::app {

// Each store the setup step loads, as its file read at start (its backup's copy when that came back);
// nothing when it did not read.
struct LidosNaPartida {
  std::optional<lib::Config> config;
  std::optional<dicionario::Dicionario> dicionario;
  std::optional<estilos::ListaDeEstilos> estilos;
  std::optional<atalhos::ListaDeAtalhos> atalhos;
  std::optional<estatisticas::Estatisticas> estatisticas;
  std::optional<automatico::MapaDoUsuario> automatico;
};

// The declarations, in the order the start-up judges them; with `lidos`, the judges of the stores the setup
// step loads keep their readings there.
std::vector<lib::DeclaracaoDeLoja> lojas_declaradas(LidosNaPartida* lidos = nullptr);

}  // namespace vozelo::app
