/*
 * Builds the list of personal stores by asking each area for its declaration, handing the ones
 * loaded at setup a slot in which to leave what their judge read.
 */
#include "app/lojas.hpp"

#include "app/loja_das_paginas.hpp"
#include "historico/historico.hpp"
#include "notas/notas.hpp"
#include "perfil/foto.hpp"

namespace vozelo::app {

// A null `lidos` gives null slots, so nothing is kept. Otherwise the declarations point into
// `lidos`, which must outlive their use.
std::vector<lib::DeclaracaoDeLoja> lojas_declaradas(LidosNaPartida* lidos) {
  return {
      lib::declaracao_da_config(lidos ? &lidos->config : nullptr),
      dicionario::declaracao_do_dicionario(lidos ? &lidos->dicionario : nullptr),
      estilos::declaracao_dos_estilos(lidos ? &lidos->estilos : nullptr),
      atalhos::declaracao_dos_atalhos(lidos ? &lidos->atalhos : nullptr),
      estatisticas::declaracao_das_estatisticas(lidos ? &lidos->estatisticas : nullptr),
      historico::declaracao_do_historico(),
      notas::declaracao_das_notas(),
      notas::declaracao_do_rascunho(),
      perfil::declaracao_da_foto(),
      automatico::declaracao_do_automatico(lidos ? &lidos->automatico : nullptr),
      declaracao_da_loja_das_paginas(),
  };
}

}  // namespace vozelo::app
