// The page commands of the account: each takes its decoded arguments and answers the JSON the page
// receives, or the Portuguese text the page shows. The dispatcher runs the asynchronous ones as tasks;
// `conta_estado` and `conta_sair` are short and may run on the main thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "conta/conta.hpp"

namespace vozelo::conta::comandos {

using Resultado = std::expected<base::json::Valor, std::string>;

Resultado conta_pedir_codigo(Conta& conta, std::string_view email);
Resultado conta_entrar(Conta& conta, std::string_view email, std::string_view codigo);
Resultado conta_entrar_senha(Conta& conta, std::string_view email, std::string_view senha);
Resultado conta_cadastrar(Conta& conta, std::string_view email, std::string_view senha);
Resultado conta_confirmar_email(Conta& conta, std::string_view email, std::string_view codigo);
Resultado conta_reenviar_confirmacao(Conta& conta, std::string_view email);
Resultado conta_recuperar(Conta& conta, std::string_view email);
Resultado conta_nova_senha(Conta& conta, std::string_view email, std::string_view codigo, std::string_view senha);
Resultado conta_cota(Conta& conta);     // never fails
Resultado conta_estado(Conta& conta);   // never fails
Resultado conta_sair(Conta& conta);     // never fails
// The text transformation with the session's token: "Entre na sua conta pra usar os transforms." when
// signed out.
Resultado transformar_texto(Conta& conta, std::string_view texto, std::string_view tipo);

}  // namespace vozelo::conta::comandos

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::conta {

// conta_*, transformar_texto and novidades over the supplied account (`conta::Conta&`; novidades over
// its slot, answering the empty list without a backend).
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::conta
