// The account's page commands attached to their names (see conta/comandos.hpp).
#include <memory>

#include "conta/comandos.hpp"
#include "lib/despacho.hpp"
#include "nuvem/comandos.hpp"

namespace vozelo::conta {

// Most handlers name `Conta&` as their first parameter and leave it to the dispatcher to supply
// the account state; the parameters after it are the page's arguments.
void registrar_comandos(lib::Despachante& d) {
  using std::string;
  d.registrar_comando("conta_pedir_codigo", [](Conta& c, string email) {
    return comandos::conta_pedir_codigo(c, email);
  });
  d.registrar_comando("conta_entrar", [](Conta& c, string email, string codigo) {
    return comandos::conta_entrar(c, email, codigo);
  });
  d.registrar_comando("conta_entrar_senha", [](Conta& c, string email, string senha) {
    return comandos::conta_entrar_senha(c, email, senha);
  });
  d.registrar_comando("conta_cadastrar", [](Conta& c, string email, string senha) {
    return comandos::conta_cadastrar(c, email, senha);
  });
  d.registrar_comando("conta_confirmar_email", [](Conta& c, string email, string codigo) {
    return comandos::conta_confirmar_email(c, email, codigo);
  });
  d.registrar_comando("conta_reenviar_confirmacao", [](Conta& c, string email) {
    return comandos::conta_reenviar_confirmacao(c, email);
  });
  d.registrar_comando("conta_recuperar", [](Conta& c, string email) { return comandos::conta_recuperar(c, email); });
  // All three arguments are strings, so swapping two of them would still compile: the order here
  // has to match the one in the call below.
  d.registrar_comando("conta_nova_senha", [](Conta& c, string email, string codigo, string senha) {
    return comandos::conta_nova_senha(c, email, codigo, senha);
  });
  d.registrar_comando("conta_cota", [](Conta& c) { return comandos::conta_cota(c); });
  d.registrar_comando("conta_estado", [](Conta& c) { return comandos::conta_estado(c); });
  d.registrar_comando("conta_sair", [](Conta& c) { return comandos::conta_sair(c); });
  // Takes the shared pointer instead of `Conta&` because a reference cannot stand for an absent
  // account, and this command has an answer for that case. The return type is written out since
  // one branch gives a plain `Valor` and the other the result of `novidades`; deduction would
  // reject two different types.
  d.registrar_comando("novidades", [](std::shared_ptr<Conta>& conta) -> std::expected<base::json::Valor, string> {
    // Never fails towards the page: without a client the list is simply empty.
    if (!conta) return base::json::Valor(base::json::Lista{});
    return nuvem::comandos::novidades(*conta->backend().cliente, conta->endereco_das_novidades());
  });
  d.registrar_comando("transformar_texto", [](Conta& c, string texto, string tipo) {
    return comandos::transformar_texto(c, texto, tipo);
  });
}

}  // namespace vozelo::conta
