/*
 * Connects the account to the application: `montar_conta` builds the state from the application's
 * services and loads the kept session, `iniciar_conta` starts the first quota read in the
 * background, and `registrar_comandos_da_conta` ties page commands to their functions. The state
 * may be null when a service is absent. Commands that need it therefore pass through `com_conta`,
 * which turns the null into an error text, while the photo commands need only the data folder.
 */
#include "conta/montagem.hpp"

#include "conta/comandos.hpp"
#include "feedback/comandos.hpp"
#include "lib/estado.hpp"
#include "medida/comandos.hpp"
#include "nuvem/comandos.hpp"
#include "nuvem/cota_atual.hpp"
#include "perfil/comandos.hpp"

namespace vozelo::conta {

using lib::AppState;
using Resultado = std::expected<base::json::Valor, std::string>;

std::shared_ptr<Conta> montar_conta(lib::Aplicativo& app, const std::filesystem::path& pasta,
                                    std::function<void()> depois_de_entrar) {
  // Both are needed: `backend()` and `protecao()` are used through pointers that the rest of the
  // account code does not test. A null result is a valid outcome that `iniciar_conta` and the
  // commands handle.
  if (!app.cliente_http || !app.protecao_de_sessao) return nullptr;
  Dependencias d;
  d.backend = nuvem::backend_da_construcao(app.cliente_http);
  d.pasta_de_dados = pasta;
  d.protecao = app.protecao_de_sessao;
  // This function and the clock below hold `app` by reference, so the application must outlive the
  // `Conta`, including copies of its pointer held by running tasks.
  d.emitir = [&app](std::string_view evento, const base::json::Valor& carga) { lib::emitir(app, evento, carga); };
  d.agora_ms = [&app] { return app.relogio.unix_ms(); };
  d.endereco_das_novidades = nuvem::endereco_das_novidades_da_construcao();
  d.depois_de_entrar = std::move(depois_de_entrar);
  auto conta = std::make_shared<Conta>(std::move(d));
  // Loading comes after construction because it uses the folder and the protection just handed
  // over, and before the return so that callers receive the state with its session already read.
  conta->carregar_do_arquivo();
  return conta;
}

void iniciar_conta(lib::Aplicativo& app, const std::shared_ptr<Conta>& conta) {
  // The task captures the shared pointer by value, which keeps the `Conta` alive until the read
  // ends. Running it as a task keeps the caller from waiting on the network.
  if (conta) app.tarefas.lancar([conta] { nuvem::atualizar_cota(*conta); });
}

namespace {

// Runs `f` with the account state, or refuses as the dispatcher refuses a state it does not manage.
template <class F>
Resultado com_conta(AppState& e, std::string_view comando, F&& f) {
  // The command's name is passed only for this text, so each registration below repeats its own
  // name in the `com_conta` call; the two must be changed together.
  if (!e.conta) return std::unexpected(lib::texto_estado_ausente("conta", comando));
  return std::forward<F>(f)(*e.conta);
}

}  // namespace

// The handlers receive their strings by value and the inner lambdas borrow them with `[&]`. That
// holds because `com_conta` calls the function before returning; a handler that deferred the work
// would have to copy or move them.
void registrar_comandos_da_conta(lib::Despachante& d) {
  using std::string;
  d.registrar_comando("conta_pedir_codigo", [](AppState& e, string email) {
    return com_conta(e, "conta_pedir_codigo", [&](Conta& c) { return comandos::conta_pedir_codigo(c, email); });
  });
  d.registrar_comando("conta_entrar", [](AppState& e, string email, string codigo) {
    return com_conta(e, "conta_entrar", [&](Conta& c) { return comandos::conta_entrar(c, email, codigo); });
  });
  d.registrar_comando("conta_entrar_senha", [](AppState& e, string email, string senha) {
    return com_conta(e, "conta_entrar_senha", [&](Conta& c) { return comandos::conta_entrar_senha(c, email, senha); });
  });
  d.registrar_comando("conta_cadastrar", [](AppState& e, string email, string senha) {
    return com_conta(e, "conta_cadastrar", [&](Conta& c) { return comandos::conta_cadastrar(c, email, senha); });
  });
  d.registrar_comando("conta_confirmar_email", [](AppState& e, string email, string codigo) {
    return com_conta(e, "conta_confirmar_email", [&](Conta& c) { return comandos::conta_confirmar_email(c, email, codigo); });
  });
  d.registrar_comando("conta_reenviar_confirmacao", [](AppState& e, string email) {
    return com_conta(e, "conta_reenviar_confirmacao", [&](Conta& c) { return comandos::conta_reenviar_confirmacao(c, email); });
  });
  d.registrar_comando("conta_recuperar", [](AppState& e, string email) {
    return com_conta(e, "conta_recuperar", [&](Conta& c) { return comandos::conta_recuperar(c, email); });
  });
  d.registrar_comando("conta_nova_senha", [](AppState& e, string email, string codigo, string senha) {
    return com_conta(e, "conta_nova_senha", [&](Conta& c) { return comandos::conta_nova_senha(c, email, codigo, senha); });
  });
  d.registrar_comando("conta_cota", [](AppState& e) {
    return com_conta(e, "conta_cota", [](Conta& c) { return comandos::conta_cota(c); });
  });
  d.registrar_comando("conta_estado", [](AppState& e) {
    return com_conta(e, "conta_estado", [](Conta& c) { return comandos::conta_estado(c); });
  });
  d.registrar_comando("conta_sair", [](AppState& e) {
    return com_conta(e, "conta_sair", [](Conta& c) { return comandos::conta_sair(c); });
  });
  d.registrar_comando("perfil_dados", [](AppState& e) {
    return com_conta(e, "perfil_dados", [](Conta& c) { return perfil::comandos::perfil_dados(c); });
  });
  d.registrar_comando("perfil_salvar_nome", [](AppState& e, string nome) {
    return com_conta(e, "perfil_salvar_nome", [&](Conta& c) { return perfil::comandos::perfil_salvar_nome(c, nome); });
  });
  // The photo commands take the folder from `AppState` and skip `com_conta`, so they work even
  // when no account state was built.
  d.registrar_comando("perfil_foto", [](AppState& e) { return perfil::comandos::perfil_foto(e.pasta_de_dados); });
  d.registrar_comando("perfil_salvar_foto", [](AppState& e, string base64) {
    return perfil::comandos::perfil_salvar_foto(e.pasta_de_dados, base64);
  });
  d.registrar_comando("perfil_remover_foto", [](AppState& e) { return perfil::comandos::perfil_remover_foto(e.pasta_de_dados); });
  // `nota` is optional and is passed on as received, so an absent rating is left to
  // `feedback_enviar`.
  d.registrar_comando("feedback_enviar", [](AppState& e, std::optional<std::uint8_t> nota, string texto, string de_onde) {
    return com_conta(e, "feedback_enviar", [&](Conta& c) { return feedback::comandos::feedback_enviar(c, nota, texto, de_onde); });
  });
  d.registrar_comando("origem_declarar", [](AppState& e, string canal) {
    return com_conta(e, "origem_declarar", [&](Conta& c) { return medida::comandos::origem_declarar(c, canal); });
  });
  d.registrar_comando("medir", [](AppState& e, string tipo, string instalacao) {
    return com_conta(e, "medir", [&](Conta& c) { return medida::comandos::medir(c, tipo, instalacao); });
  });
  // Both returns must have one type for the lambda's result to be deduced, hence the explicit
  // `Resultado` around the empty list.
  d.registrar_comando("novidades", [](AppState& e) {
    // Never fails towards the page: without a client the list is simply empty.
    if (!e.conta) return Resultado(base::json::Valor(base::json::Lista{}));
    // Takes just the HTTP client and the feed's address, so reading the news does not depend on a
    // session.
    return nuvem::comandos::novidades(*e.conta->backend().cliente, e.conta->endereco_das_novidades());
  });
  d.registrar_comando("transformar_texto", [](AppState& e, string texto, string tipo) {
    return com_conta(e, "transformar_texto", [&](Conta& c) { return nuvem::comandos::transformar_texto(c, texto, tipo); });
  });
}

}  // namespace vozelo::conta
