// `carregar_painel_admin` over the scripted client: every request in its order with one token,
// and the first failure ending the dashboard.
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "painel/painel.hpp"
#include "plataforma/teste/http_de_teste.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"

namespace vozelo::painel {
namespace {

using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

// An account without a session: its requests go to the scripted client, its clock stands still and
// its files go to a temporary folder. Members are destroyed in reverse order, so `conta` goes
// first and `pasta`, whose path it was given, goes last.
struct Mundo {
  teste::PastaTemporaria pasta;
  std::shared_ptr<plataforma::teste::ClienteHttpDeTeste> cliente = std::make_shared<plataforma::teste::ClienteHttpDeTeste>();
  std::unique_ptr<conta::Conta> conta;

  Mundo() {
    conta::Dependencias d;
    d.backend = {"https://b.exemplo", "chave", cliente};
    d.pasta_de_dados = pasta.caminho();
    d.protecao = std::make_shared<plataforma::teste::ProtecaoDeTeste>();
    d.diario = [](std::string_view) {};
    // In milliseconds, while the session in `entrar` counts seconds: 1'750'000'000'000 ms is the
    // same instant as 1'750'000'000 s.
    d.agora_ms = [] { return std::int64_t{1'750'000'000'000}; };
    conta = std::make_unique<conta::Conta>(std::move(d));
  }
  // The third value lies 3600 s past the fixed clock, so "tok" goes out as it stands and the tests
  // count the dashboard's own requests alone.
  void entrar() { (void)conta->entrar(conta::Sessao{"tok", "r", 1'750'000'000 + 3600, "a@b.com", "u"}); }
};

TEST(CarregarPainel, DozePedidosNaOrdemComUmToken) {
  Mundo m;
  m.entrar();
  // An empty list is a valid reply with no rows, which is why the result below equals a default
  // `PainelAdmin`.
  m.cliente->responder_com([](const plataforma::PedidoHttp&) { return plataforma::RespostaHttp{200, {}, "[]"}; });
  const auto p = carregar_painel_admin(*m.conta, true, 7, std::nullopt);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(*p, PainelAdmin{});
  const auto pedidos = m.cliente->pedidos();
  // Must stop the test on a mismatch, since the loop below indexes twelve requests.
  ASSERT_EQ(pedidos.size(), 12u);
  // The arguments don't reach every procedure: `admin_conteudos` takes the days but not the admin
  // flag, and the last two take nothing and still send `{}`. A missing search goes out as an
  // explicit null.
  const char* esperados[][2] = {
      {"admin_resumo", R"({"p_incluir_admins":true})"},
      {"admin_funil_lp", R"({"p_dias":7,"p_incluir_admins":true})"},
      {"admin_dia_a_dia", R"({"p_dias":7,"p_incluir_admins":true})"},
      {"admin_conteudos", R"({"p_dias":7})"},
      {"admin_uso", R"({"p_dias":7,"p_incluir_admins":true})"},
      {"admin_canais", R"({"p_dias":7,"p_incluir_admins":true})"},
      {"admin_dispositivos", R"({"p_dias":7,"p_incluir_admins":true})"},
      {"admin_usuarios", R"({"p_busca":null,"p_incluir_admins":true,"p_limite":200,"p_offset":0})"},
      {"saude_dos_motores", "{}"},
      {"escada_dos_motores", "{}"},
      {"admin_feedbacks", R"({"p_limite":100})"},
      {"admin_feedback_resumo", "{}"},
  };
  for (std::size_t k = 0; k < 12; ++k) {
    EXPECT_EQ(pedidos[k].url, std::string("https://b.exemplo/rest/v1/rpc/") + esperados[k][0]);
    EXPECT_EQ(pedidos[k].corpo, esperados[k][1]) << esperados[k][0];
    EXPECT_EQ(pedidos[k].cabecalhos,
              (Cabecalhos{{"apikey", "chave"}, {"Authorization", "Bearer tok"}, {"content-type", "application/json"}}));
    EXPECT_EQ(pedidos[k].limite, std::chrono::milliseconds(20'000));
  }
}

TEST(CarregarPainel, PrimeiraFalhaEncerraSemPainelParcial) {
  Mundo m;
  m.entrar();
  m.cliente->responder_com([](const plataforma::PedidoHttp& p) -> std::expected<plataforma::RespostaHttp, plataforma::FalhaHttp> {
    // `admin_conteudos` is fourth in the order, so three good replies come before this failure.
    if (p.url.ends_with("/admin_conteudos")) return std::unexpected(plataforma::FalhaHttp{"Couldn't connect to server", false});
    return plataforma::RespostaHttp{200, {}, "[]"};
  });
  EXPECT_EQ(carregar_painel_admin(*m.conta, false, 30, "x").error(), "Couldn't connect to server");
  // The scripted client sends one after another, so nothing after the failure went out.
  EXPECT_EQ(m.cliente->pedidos().size(), 4u);
}

TEST(CarregarPainel, SemSessaoNadaSai) {
  Mundo m;
  // The missing session is noticed before the first request is built into traffic, so the client
  // needs no script here.
  EXPECT_EQ(carregar_painel_admin(*m.conta, true, 30, std::nullopt).error(), "entre na sua conta.");
  EXPECT_TRUE(m.cliente->pedidos().empty());
}

}  // namespace
}  // namespace vozelo::painel
