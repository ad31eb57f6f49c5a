// The time limit and the exact header list of every backend call, seen through the scripted client.
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "conta/entrada.hpp"
#include "conta/token.hpp"
#include "feedback/feedback.hpp"
#include "medida/medida.hpp"
#include "conta/cota_atual.hpp"
#include "nuvem/novidades.hpp"
#include "nuvem/transformar.hpp"
#include "perfil/dados.hpp"
#include "plataforma/teste/http_de_teste.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

// Picks the answer from the URL alone. The token and perfis URLs carry a query, hence find instead
// of ends_with. Any other call, such as the password change or the feedback, gets an empty 204.
plataforma::RespostaHttp resposta_para(const plataforma::PedidoHttp& p) {
  const std::string sessao = R"({"access_token":"novo","refresh_token":"r2","expires_in":3600})";
  if (p.url.find("/auth/v1/token") != std::string::npos || p.url.ends_with("/auth/v1/verify")) return {200, {}, sessao};
  if (p.url.ends_with("/functions/v1/transcrever")) return {200, {}, R"({"cota":{"usadas":1,"proximo_bloqueado":false}})"};
  if (p.url.ends_with("/functions/v1/transformar")) return {200, {}, R"({"texto":"x"})"};
  if (p.url.find("/rest/v1/perfis") != std::string::npos) return {200, {}, R"([{"email":"a@b.com"}])"};
  if (p.url.ends_with("/novidades.json")) return {200, {}, R"({"notas":[]})"};
  return {204, {}, ""};
}

TEST(TabelaDeChamadas, LimitesECabecalhosNaOrdem) {
  teste::PastaTemporaria pasta;
  auto cliente = std::make_shared<plataforma::teste::ClienteHttpDeTeste>();
  cliente->responder_com([](const plataforma::PedidoHttp& p) { return resposta_para(p); });
  conta::Dependencias d;
  d.backend = {"https://b.exemplo", "chave", cliente};
  d.pasta_de_dados = pasta.caminho();
  d.protecao = std::make_shared<plataforma::teste::ProtecaoDeTeste>();
  d.diario = [](std::string_view) {};
  // The clock stands still at 1,750,000,000 seconds. The session entered below expires at 0, so
  // token_valido has to refresh it first; the answer's 3600 seconds then keep "novo" valid to the
  // end, and the table has a single refresh.
  d.agora_ms = [] { return std::int64_t{1'750'000'000'000}; };
  conta::Conta c(std::move(d));
  (void)c.entrar(conta::Sessao{"velho", "r1", 0, "a@b.com", "u"});

  (void)conta::token_valido(c);
  (void)conta::conta_entrar_senha(c, "a@b.com", "senha");
  (void)conta::conta_nova_senha(c, "a@b.com", "123456", "12345678");
  (void)nuvem::pedir_transformacao(c.backend(), "T", "a", "b");
  (void)perfil::perfil_salvar_nome(c, "n");
  (void)perfil::perfil_dados(c);
  (void)feedback::feedback_enviar(c, 1, "", "", "1.2.3");
  (void)medida::origem_declarar(c, "x");
  // This call gets the same backend as the others, yet its expected row has no apikey and no
  // Authorization.
  medida::medir(c.backend(), "app_abriu", "3f2a9c1e-8b7d-4e6f-a5c4-1b2d3e4f5a6b", {});
  (void)nuvem::novidades(*cliente, "https://site.exemplo/atualiza/novidades.json");

  const Cabecalhos autenticacao = {{"apikey", "chave"}, {"content-type", "application/json"}};
  // Headers are compared as a vector, so their order counts: apikey, Authorization, then
  // content-type. The GET rows pass false because they send no JSON body. The transformation row
  // expects "T", the token its caller handed in, where the other signed rows expect the account's
  // "novo".
  const auto assinada = [](const std::string& t, bool json) {
    Cabecalhos h = {{"apikey", "chave"}, {"Authorization", "Bearer " + t}};
    if (json) h.emplace_back("content-type", "application/json");
    return h;
  };
  // Ten calls give thirteen rows, in the order they were made. Signing in by password also asks
  // transcrever for the quota, which makes two requests; setting a new password makes three:
  // verify, the PUT and the same quota query. Reordering the calls above means reordering these
  // rows.
  const struct {
    std::string metodo, url;
    Cabecalhos cabecalhos;
    // An empty value means that the request must carry no limit of its own, as in all the auth
    // rows.
    std::optional<std::chrono::milliseconds> limite;
  } esperados[] = {
      {"POST", "https://b.exemplo/auth/v1/token?grant_type=refresh_token", autenticacao, std::nullopt},
      {"POST", "https://b.exemplo/auth/v1/token?grant_type=password", autenticacao, std::nullopt},
      {"GET", "https://b.exemplo/functions/v1/transcrever", assinada("novo", false), 10s},
      {"POST", "https://b.exemplo/auth/v1/verify", autenticacao, std::nullopt},
      {"PUT", "https://b.exemplo/auth/v1/user", {{"apikey", "chave"}, {"Authorization", "Bearer novo"}, {"content-type", "application/json"}}, std::nullopt},
      {"GET", "https://b.exemplo/functions/v1/transcrever", assinada("novo", false), 10s},
      {"POST", "https://b.exemplo/functions/v1/transformar", assinada("T", true), 30s},
      {"POST", "https://b.exemplo/rest/v1/rpc/salvar_meu_nome", assinada("novo", true), 10s},
      {"GET", "https://b.exemplo/rest/v1/perfis?select=nome,email,criado_em", assinada("novo", false), 10s},
      {"POST", "https://b.exemplo/rest/v1/rpc/enviar_feedback", assinada("novo", true), 12s},
      {"POST", "https://b.exemplo/rest/v1/rpc/declarar_origem", assinada("novo", true), 10s},
      {"POST", "https://b.exemplo/functions/v1/lp-evento", {{"content-type", "application/json"}}, 5s},
      {"GET", "https://site.exemplo/atualiza/novidades.json", {}, 8s},
  };
  const auto pedidos = cliente->pedidos();
  // This has to stop the test, since the loop indexes both lists by the same i and a surplus
  // request would read past the end of esperados.
  ASSERT_EQ(pedidos.size(), std::size(esperados));
  for (std::size_t i = 0; i < pedidos.size(); ++i) {
    EXPECT_EQ(pedidos[i].metodo, esperados[i].metodo) << i;
    EXPECT_EQ(pedidos[i].url, esperados[i].url) << i;
    EXPECT_EQ(pedidos[i].cabecalhos, esperados[i].cabecalhos) << esperados[i].url;
    EXPECT_EQ(pedidos[i].limite, esperados[i].limite) << esperados[i].url;
  }
}

}  // namespace
}  // namespace vozelo
