// The dictionary's page commands attached to their names (see dicionario/comandos.hpp).
#include "dicionario/comandos.hpp"
#include "dicionario/pacotes.hpp"
#include "lib/despacho.hpp"
#include "lib/fornecidos.hpp"

namespace vozelo::dicionario {

void registrar_comandos(lib::Despachante& d) {
  d.registrar_comando("ler_dicionario", [](GuardaDoDicionario& dicionario) { return ler_dicionario(dicionario); });
  d.registrar_comando("salvar_dicionario", [](lib::PastaDeDados& pasta, GuardaDoDicionario& dicionario,
                                              CorrecoesProntas& prontas, Dicionario novo) {
    auto salvo = salvar_dicionario(pasta.caminho, dicionario, std::move(novo));
    // Built here, on the page's save, so the next dictation finds the lookup ready.
    if (salvo) correcoes_de(dicionario, prontas);
    return salvo;
  });
  d.registrar_comando("ler_pacotes", [](GuardaDoDicionario& dicionario) { return ler_pacotes(dicionario); });
}

}  // namespace vozelo::dicionario
