// The account's assembly and the registration of the backend commands (see app/montagem_da_conta.hpp).
#include "app/montagem_da_conta.hpp"

#include "app/estado.hpp"
#include "conta/comandos.hpp"
#include "conta/cota_atual.hpp"
#include "feedback/comandos.hpp"
#include "medida/comandos.hpp"
#include "nuvem/comandos.hpp"
#include "perfil/comandos.hpp"

namespace vozelo::app {

using conta::Conta;
using Resultado = std::expected<base::json::Valor, std::string>;

std::shared_ptr<Conta> montar_conta(Aplicativo& app, const std::filesystem::path& pasta,
                                    std::function<void()> depois_de_entrar) {
  if (!app.cliente_http || !app.protecao_de_sessao) return nullptr;
  conta::Dependencias d;
  d.backend = nuvem::backend_da_construcao(app.cliente_http);
  d.pasta_de_dados = pasta;
  d.protecao = app.protecao_de_sessao;
  d.emitir = [&app](lib::Evento evento, const base::json::Valor& carga) { emitir(app, evento, carga); };
  d.agora_ms = [&app] { return app.relogio.unix_ms(); };
  d.endereco_das_novidades = nuvem::endereco_das_novidades_da_construcao();
  d.depois_de_entrar = std::move(depois_de_entrar);
  auto conta = std::make_shared<Conta>(std::move(d));
  conta->carregar_do_arquivo();
  return conta;
}

void iniciar_conta(Aplicativo& app, const std::shared_ptr<Conta>& conta) {
  if (conta) app.tarefas.lancar([conta] { conta::atualizar_cota(*conta); });
}

void registrar_comandos_da_conta(lib::Despachante& d) {
  using std::string;
  d.registrar_comando("conta_pedir_codigo", [](Conta& c, string email) {
    return conta::comandos::conta_pedir_codigo(c, email);
  });
  d.registrar_comando("conta_entrar", [](Conta& c, string email, string codigo) {
    return conta::comandos::conta_entrar(c, email, codigo);
  });
  d.registrar_comando("conta_entrar_senha", [](Conta& c, string email, string senha) {
    return conta::comandos::conta_entrar_senha(c, email, senha);
  });
  d.registrar_comando("conta_cadastrar", [](Conta& c, string email, string senha) {
    return conta::comandos::conta_cadastrar(c, email, senha);
  });
  d.registrar_comando("conta_confirmar_email", [](Conta& c, string email, string codigo) {
    return conta::comandos::conta_confirmar_email(c, email, codigo);
  });
  d.registrar_comando("conta_reenviar_confirmacao", [](Conta& c, string email) {
    return conta::comandos::conta_reenviar_confirmacao(c, email);
  });
  d.registrar_comando("conta_recuperar", [](Conta& c, string email) {
    return conta::comandos::conta_recuperar(c, email);
  });
  d.registrar_comando("conta_nova_senha", [](Conta& c, string email, string codigo, string senha) {
    return conta::comandos::conta_nova_senha(c, email, codigo, senha);
  });
  d.registrar_comando("conta_cota", [](Conta& c) { return conta::comandos::conta_cota(c); });
  d.registrar_comando("conta_estado", [](Conta& c) { return conta::comandos::conta_estado(c); });
  d.registrar_comando("conta_sair", [](Conta& c) { return conta::comandos::conta_sair(c); });
  d.registrar_comando("perfil_dados", [](Conta& c) { return perfil::comandos::perfil_dados(c); });
  d.registrar_comando("perfil_salvar_nome", [](Conta& c, string nome) {
    return perfil::comandos::perfil_salvar_nome(c, nome);
  });
  d.registrar_comando("perfil_foto", [](AppState& e) { return perfil::comandos::perfil_foto(e.pasta_de_dados); });
  d.registrar_comando("perfil_salvar_foto", [](AppState& e, string base64) {
    return perfil::comandos::perfil_salvar_foto(e.pasta_de_dados, base64);
  });
  d.registrar_comando("perfil_remover_foto", [](AppState& e) {
    return perfil::comandos::perfil_remover_foto(e.pasta_de_dados);
  });
  d.registrar_comando("feedback_enviar", [](Conta& c, std::optional<std::uint8_t> nota, string texto, string de_onde) {
    return feedback::comandos::feedback_enviar(c, nota, texto, de_onde);
  });
  d.registrar_comando("origem_declarar", [](Conta& c, string canal) {
    return medida::comandos::origem_declarar(c, canal);
  });
  d.registrar_comando("medir", [](Conta& c, string tipo, string instalacao) {
    return medida::comandos::medir(c, tipo, instalacao);
  });
  d.registrar_comando("novidades", [](AppState& e) {
    // Never fails towards the page: without a client the list is simply empty.
    if (!e.conta) return Resultado(base::json::Valor(base::json::Lista{}));
    return nuvem::comandos::novidades(*e.conta->backend().cliente, e.conta->endereco_das_novidades());
  });
  d.registrar_comando("transformar_texto", [](Conta& c, string texto, string tipo) {
    return conta::comandos::transformar_texto(c, texto, tipo);
  });
}

}  // namespace vozelo::app
