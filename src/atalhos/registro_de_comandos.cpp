// The text shortcuts' page commands attached to their names (see atalhos/comandos.hpp).
#include "atalhos/comandos.hpp"
#include "dicionario/pacotes.hpp"
#include "lib/despacho.hpp"
#include "lib/fornecidos.hpp"
#include "texto/cadeia.hpp"

namespace vozelo::atalhos {

void registrar_comandos(lib::Despachante& d) {
  d.registrar_comando("ler_atalhos", [](GuardaDeAtalhos& atalhos) { return ler_atalhos(atalhos); });
  d.registrar_comando("salvar_atalhos", [](lib::PastaDeDados& pasta, GuardaDeAtalhos& atalhos,
                                           AtalhosProntos& prontos, ListaDeAtalhos novos) {
    auto salvo = salvar_atalhos(pasta.caminho, atalhos, std::move(novos));
    // Built here, on the page's save, so the next dictation finds the lookup ready.
    if (salvo) atalhos_de(atalhos, prontos);
    return salvo;
  });
  d.registrar_comando("testar_texto", [](dicionario::GuardaDoDicionario& dicionario,
                                         dicionario::CorrecoesProntas& correcoes, GuardaDeAtalhos& atalhos,
                                         AtalhosProntos& prontos, std::string frase) {
    return testar_texto(frase, *dicionario::correcoes_de(dicionario, correcoes), *atalhos_de(atalhos, prontos),
                        [](std::string_view t) { return texto::limpar_texto_ditado(t); });
  });
}

}  // namespace vozelo::atalhos
