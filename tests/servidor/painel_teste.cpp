// The admin dashboard through the real dispatcher, over loopback HTTP, against the stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <map>
#include <thread>

#include "ambiente.hpp"
#include "base/arquivo.hpp"
#include "base/canal.hpp"
#include "base/tarefas.hpp"
#include "nucleo/estado.hpp"
#include "conta/comandos.hpp"
#include "feedback/comandos.hpp"
#include "medida/comandos.hpp"
#include "perfil/comandos.hpp"
#include "apoio/despachante_do_app.hpp"
#include "painel/comandos.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using teste::RespostaProgramada;
using teste::ServidorDeTeste;

constexpr std::string_view kRenovar = "/auth/v1/token?grant_type=refresh_token";
// The "falha: " in front is added by Balcao::texto, not by the command.
constexpr std::string_view kIlegivel = "falha: não consegui ler a resposta do servidor";

// The twelve procedures that one panel request calls. Tests that script all of them loop over this
// list, so a procedure added to the panel has to be added here too.
const std::vector<std::string> kProcedimentos = {
    "admin_resumo", "admin_funil_lp", "admin_dia_a_dia", "admin_conteudos", "admin_uso", "admin_canais",
    "admin_dispositivos", "admin_usuarios", "saude_dos_motores", "escada_dos_motores", "admin_feedbacks",
    "admin_feedback_resumo"};

std::string rpc(std::string_view nome) { return "/rest/v1/rpc/" + std::string(nome); }

// Parsed and written again by the program's own JSON code, so that it can be compared byte for
// byte with a reply whatever the layout of the sample file. An unreadable file gives an empty
// string.
std::string amostra_compacta() {
  auto texto = base::ler_arquivo(std::filesystem::path(VOZELO_AMOSTRA_DO_PAINEL));
  return texto ? base::json::compacto(*base::json::ler(*texto)) : std::string();
}

struct Balcao {
  teste::AmbienteDoBackend ambiente;
  nucleo::AppState estado{ambiente.pasta / "dados"};
  base::Tarefas tarefas{2, 1};
  teste::DespachanteDoApp despachante{tarefas, [this] { return &estado; }};

  Balcao() {
    // The account still belongs to ambiente, so the shared pointer gets a deleter that does
    // nothing; the default one would delete it a second time.
    estado.conta = std::shared_ptr<conta::Conta>(ambiente.conta.get(), [](conta::Conta*) {});
    conta::registrar_comandos(despachante);
    perfil::registrar_comandos(despachante);
    feedback::registrar_comandos(despachante);
    medida::registrar_comandos(despachante);
    painel::registrar_comandos_do_painel(despachante);
  }
  // Runs a command as the page would and turns its asynchronous answer into one string: the result
  // itself, or "falha: " and the error. The arguments must be valid JSON, since the parsed value
  // is dereferenced directly.
  std::string texto(std::string nome, std::string argumentos) {
    base::Resposta<lib::Resposta> r;
    despachante.despachar({std::move(nome), *base::json::ler(argumentos), false,
                           [&r](lib::Resposta x) { r.responder(std::move(x)); }});
    // Blocks until the callback has answered. That wait is also what keeps r, captured by
    // reference, alive for the callback.
    auto x = *r.esperar();
    return x ? *x : "falha: " + x.error();
  }
  std::string painel(std::string argumentos = R"({"incluir":true,"dias":30})") {
    return texto("admin_painel", std::move(argumentos));
  }
  // Keeps just the procedure calls from the diary, so a token renewal does not upset the counts.
  std::vector<teste::PedidoRecebido> chamadas() const {
    std::vector<teste::PedidoRecebido> saida;
    for (auto& p : ambiente.servidor.diario())
      if (p.caminho.starts_with("/rest/v1/rpc/")) saida.push_back(p);
    return saida;
  }
};

TEST(PainelAdmin, AdministradorRecebeOPainelInteiroComOsCorposExatos) {
  Balcao b;
  const auto s = b.ambiente.entrar_como(std::string(ServidorDeTeste::kEmailAdmin));
  const std::string amostra = amostra_compacta();
  ASSERT_FALSE(amostra.empty());
  EXPECT_EQ(b.painel(), amostra);

  // What each procedure must receive. They do not all take the same arguments: admin_conteudos
  // gets no p_incluir_admins, and a search that was not given goes out as an explicit null.
  const std::map<std::string, std::string> corpos = {
      {"admin_resumo", R"({"p_incluir_admins":true})"},
      {"admin_funil_lp", R"({"p_dias":30,"p_incluir_admins":true})"},
      {"admin_dia_a_dia", R"({"p_dias":30,"p_incluir_admins":true})"},
      {"admin_conteudos", R"({"p_dias":30})"},
      {"admin_uso", R"({"p_dias":30,"p_incluir_admins":true})"},
      {"admin_canais", R"({"p_dias":30,"p_incluir_admins":true})"},
      {"admin_dispositivos", R"({"p_dias":30,"p_incluir_admins":true})"},
      {"admin_usuarios", R"({"p_busca":null,"p_incluir_admins":true,"p_limite":200,"p_offset":0})"},
      {"saude_dos_motores", "{}"},
      {"escada_dos_motores", "{}"},
      {"admin_feedbacks", R"({"p_limite":100})"},
      {"admin_feedback_resumo", "{}"}};
  const auto chamadas = b.chamadas();
  ASSERT_EQ(chamadas.size(), 12u);
  // Keyed by name because the calls run together and arrive in no fixed order. With exactly 12
  // calls, a repeated one would leave another name missing and the maps would differ.
  std::map<std::string, std::string> vistos;
  for (const auto& p : chamadas) {
    EXPECT_EQ(p.metodo, "POST");
    // 13 is the length of "/rest/v1/rpc/", so "/rest/v1/rpc/admin_uso" becomes "admin_uso".
    vistos[p.caminho.substr(13)] = p.corpo;
    ASSERT_TRUE(p.cabecalho("apikey")) << p.caminho;
    EXPECT_EQ(*p.cabecalho("apikey"), b.ambiente.servidor.chave());
    ASSERT_TRUE(p.cabecalho("authorization")) << p.caminho;
    EXPECT_EQ(*p.cabecalho("authorization"), "Bearer " + s.access_token);
    EXPECT_EQ(*p.cabecalho("content-type"), "application/json");
    EXPECT_EQ(p.status, 200);
  }
  EXPECT_EQ(vistos, corpos);
  EXPECT_TRUE(b.ambiente.servidor.pedidos_a("POST", kRenovar).empty());
}

TEST(PainelAdmin, ArgumentosPassamSemAjuste) {
  Balcao b;
  b.ambiente.entrar_como(std::string(ServidorDeTeste::kEmailAdmin));
  // Values that a helpful layer might be tempted to correct: a negative or zero number of days,
  // the largest 32-bit integer, spaces and quotes in the search, and an empty search, which must
  // stay distinct from null.
  const struct {
    const char* args;
    const char* usuarios;
    const char* dia_a_dia;
  } casos[] = {
      {R"({"incluir":false,"dias":-7,"busca":""})", R"({"p_busca":"","p_incluir_admins":false,"p_limite":200,"p_offset":0})",
       R"({"p_dias":-7,"p_incluir_admins":false})"},
      {R"({"incluir":true,"dias":0,"busca":"  Ana \"x\" "})",
       R"({"p_busca":"  Ana \"x\" ","p_incluir_admins":true,"p_limite":200,"p_offset":0})", R"({"p_dias":0,"p_incluir_admins":true})"},
      {R"({"incluir":true,"dias":2147483647,"busca":null})", R"({"p_busca":null,"p_incluir_admins":true,"p_limite":200,"p_offset":0})",
       R"({"p_dias":2147483647,"p_incluir_admins":true})"},
  };
  for (const auto& c : casos) {
    // Emptied in each round so that at(0) below is this round's request and not the first one's.
    b.ambiente.servidor.limpar_diario();
    EXPECT_TRUE(b.painel(c.args).starts_with(R"({"resumo":{"contas":)")) << c.args;
    EXPECT_EQ(b.ambiente.servidor.pedidos_a("POST", rpc("admin_usuarios")).at(0).corpo, c.usuarios);
    EXPECT_EQ(b.ambiente.servidor.pedidos_a("POST", rpc("admin_dia_a_dia")).at(0).corpo, c.dia_a_dia);
  }
  // Arguments of the wrong kind never reach the backend.
  b.ambiente.servidor.limpar_diario();
  // 30.0 is refused although it is a whole number, and 2147483648 is one above the 32-bit maximum
  // accepted earlier. Each error names the argument at fault.
  EXPECT_TRUE(b.painel(R"({"incluir":true,"dias":30.0})").starts_with("falha: invalid args `dias`"));
  EXPECT_TRUE(b.painel(R"({"incluir":true,"dias":2147483648})").starts_with("falha: invalid args `dias`"));
  EXPECT_TRUE(b.painel(R"({"incluir":true,"dias":30,"busca":5})").starts_with("falha: invalid args `busca`"));
  EXPECT_TRUE(b.painel(R"({"dias":30})").starts_with("falha: invalid args `incluir`"));
  EXPECT_TRUE(b.chamadas().empty());
}

TEST(PainelAdmin, OutraContaNaoEAdmin) {
  Balcao b;
  b.ambiente.entrar_como("ana@exemplo.com");
  // Being signed in is enough for the calls to leave; the refusal comes from the backend's 403,
  // which the command turns into this text.
  EXPECT_EQ(b.painel(), "falha: esta conta não é admin");
  for (const auto& p : b.chamadas()) EXPECT_EQ(p.status, 403);
  // The quota tells the page who may see the tab.
  EXPECT_NE(b.texto("conta_cota", "{}").find(R"("admin":false})"), std::string::npos);
  b.ambiente.conta->sair();
  b.ambiente.entrar_como(std::string(ServidorDeTeste::kEmailAdmin));
  EXPECT_NE(b.texto("conta_cota", "{}").find(R"("admin":true})"), std::string::npos);
  EXPECT_NE(b.texto("conta_estado", "{}").find(R"("admin":true})"), std::string::npos);
}

TEST(PainelAdmin, CadaClasseDeStatusDeUmProcedimento) {
  Balcao b;
  b.ambiente.entrar_como(std::string(ServidorDeTeste::kEmailAdmin));
  // The status is judged before the body: a 500 carrying a perfectly readable "[]" is still a
  // refusal. With a success status, the body must be a list whose rows have their fields, so null,
  // nothing at all, a lone object and a row cut short all count as unreadable.
  const struct {
    int status;
    const char* corpo;
    std::string esperado;
  } casos[] = {
      {401, R"({"message":"JWT expired"})", "falha: esta conta não é admin"},
      {403, R"({"code":"42501"})", "falha: esta conta não é admin"},
      {500, "[]", "falha: o servidor recusou (500 Internal Server Error)"},
      {404, R"({"code":"PGRST202"})", "falha: o servidor recusou (404 Not Found)"},
      {200, "null", std::string(kIlegivel)},
      {200, "", std::string(kIlegivel)},
      {204, "", std::string(kIlegivel)},
      {200, R"({"dia":"2026-09-01","visitantes":1,"engajaram":1,"baixaram":1,"no_computador":1,"contas":1,"ditaram":1})", std::string(kIlegivel)},
      {200, R"([{"dia":"2026-09-01","visitantes":1}])", std::string(kIlegivel)},
  };
  for (const auto& c : casos) {
    // Scripted for one use, and spent by the very call that fails, so no row leaves a script
    // behind for the next.
    b.ambiente.servidor.programar("POST", rpc("admin_dia_a_dia"), RespostaProgramada{c.status, c.corpo}, 1);
    EXPECT_EQ(b.painel(), c.esperado) << c.status << " " << c.corpo;
  }
  b.ambiente.servidor.programar("POST", rpc("admin_dia_a_dia"), RespostaProgramada{200, "[]"}, 1);
  const auto vazio = base::json::ler(b.painel());
  ASSERT_TRUE(vazio);
  ASSERT_TRUE(vazio->membro("dias"));
  // An empty list is a valid answer and stays one, unlike the empty body and the null above.
  EXPECT_EQ(base::json::compacto(*vazio->membro("dias")), "[]");
}

TEST(PainelAdmin, ProcedimentosDeUmaLinhaUsamAPrimeiraOuOPadrao) {
  Balcao b;
  b.ambiente.entrar_como(std::string(ServidorDeTeste::kEmailAdmin));
  b.ambiente.servidor.programar("POST", rpc("admin_resumo"), RespostaProgramada{200, "[]"}, 1);
  b.ambiente.servidor.programar("POST", rpc("admin_feedback_resumo"), RespostaProgramada{200, "[]"}, 1);
  auto v = base::json::ler(b.painel());
  ASSERT_TRUE(v);
  // With no row, the panel still gets a complete object filled with defaults, so the page finds
  // each field. Seconds and costs are written as 0.0 because they are fractional numbers.
  EXPECT_EQ(base::json::compacto(*v->membro("resumo")),
            R"({"contas":0,"contas_7d":0,"contas_30d":0,"ativos_7d":0,"ativos_30d":0,"admins":0,"ditados_7d":0,"palavras_7d":0,"segundos_7d":0.0,"custo_7d_centavos":0.0,"custo_30d_centavos":0.0,"limpezas_hoje":0,"teto_limpezas":0})");
  EXPECT_EQ(base::json::compacto(*v->membro("feedback_resumo")), R"({"total":0,"media":null,"ultimos_7":0,"com_texto":0})");

  b.ambiente.servidor.programar("POST", rpc("admin_feedback_resumo"),
                                RespostaProgramada{200, R"([{"total":9,"ultimos_7":1,"com_texto":2,"media":4},{"total":1,"ultimos_7":1,"com_texto":1}])"}, 1);
  v = base::json::ler(b.painel());
  ASSERT_TRUE(v);
  // The first row wins (total 9, not 1). Its media of 4 comes out as 4.0, and the second row has
  // none and is still accepted, so that field is optional.
  EXPECT_EQ(base::json::compacto(*v->membro("feedback_resumo")), R"({"total":9,"media":4.0,"ultimos_7":1,"com_texto":2})");
  // From here each call fails and abandons the others, whose requests may still reach the stand-in after
  // the call has returned: scripts stay for good so a late one cannot take a script meant for the next call.
  // Later rows are dropped, but they are read first: a bad one fails the reply.
  b.ambiente.servidor.programar("POST", rpc("admin_resumo"), RespostaProgramada{200, R"([{"contas":1}])"});
  EXPECT_EQ(b.painel(), kIlegivel);
  // Removes the lasting admin_resumo script; left in place, it would make the next call fail for
  // the old reason and prove nothing about the single object.
  b.ambiente.servidor.desprogramar();
  // A single object is not a list, for these procedures too.
  b.ambiente.servidor.programar("POST", rpc("admin_feedback_resumo"),
                                RespostaProgramada{200, R"({"total":9,"ultimos_7":1,"com_texto":2})"});
  EXPECT_EQ(b.painel(), kIlegivel);
}

TEST(PainelAdmin, UmaFalhaEntreTodasAbandonaAsOutras) {
  Balcao b;
  b.ambiente.entrar_como(std::string(ServidorDeTeste::kEmailAdmin));
  RespostaProgramada lenta;
  lenta.status = 0;
  lenta.atraso = 120s;  // never reached: the stand-in notices the abandonment, or its stop ends the wait
  lenta.aos_poucos = true;
  for (const auto& nome : kProcedimentos)
    if (nome != "admin_uso") b.ambiente.servidor.programar("POST", rpc(nome), lenta, 1);
  // Late enough that the other requests are normally at the stand-in by then; the checks below hold for
  // whichever of them got there.
  b.ambiente.servidor.programar("POST", rpc("admin_uso"), RespostaProgramada{500, "{}", 200ms}, 1);

  // The first procedure is one of the slow ones: a client that sent them one after another would still be
  // waiting for it, so the failure arriving first shows they were in flight together.
  EXPECT_EQ(b.painel(), "falha: o servidor recusou (500 Internal Server Error)");
  const auto chegaram = [&] {
    std::vector<std::string> c;
    for (const auto& p : b.chamadas())
      if (p.caminho != rpc("admin_uso")) c.push_back(p.caminho);
    std::sort(c.begin(), c.end());
    return c;
  };
  // Every slow request that reached the stand-in was cut off by the client, never answered.
  for (int k = 0; k < 2000 && b.ambiente.servidor.abandonados().size() < chegaram().size(); ++k)
    std::this_thread::sleep_for(5ms);
  // Taken after the wait above, which gives up after 2000 rounds of 5 ms, about 10 s, so a client
  // that never drops its requests fails the comparison instead of hanging the test.
  auto abandonados = b.ambiente.servidor.abandonados();
  std::sort(abandonados.begin(), abandonados.end());
  EXPECT_EQ(abandonados, chegaram());
  // Without this, two empty lists would satisfy the comparison even if no slow request had ever
  // left.
  EXPECT_NE(std::find(abandonados.begin(), abandonados.end(), rpc("admin_resumo")), abandonados.end());
  // The 500 is not tried again.
  EXPECT_EQ(b.ambiente.servidor.pedidos_a("POST", rpc("admin_uso")).size(), 1u);
}

TEST(PainelAdmin, RespostasQueChegamAosPoucosSaoLidasInteiras) {
  Balcao b;
  b.ambiente.entrar_como(std::string(ServidorDeTeste::kEmailAdmin));
  RespostaProgramada lenta;
  lenta.status = 0;
  lenta.atraso = 300ms;
  lenta.aos_poucos = true;
  for (const auto& nome : kProcedimentos) b.ambiente.servidor.programar("POST", rpc(nome), lenta, 1);
  // All twelve replies are delayed and sent in pieces, yet the result must equal the sample
  // exactly, so a partly received body is not parsed early or taken for a failure.
  EXPECT_EQ(b.painel(), amostra_compacta());
  EXPECT_TRUE(b.ambiente.servidor.abandonados().empty());
}

TEST(PainelAdmin, SemContaNadaSaiEPedeParaEntrar) {
  Balcao b;
  EXPECT_EQ(b.painel(), "falha: entre na sua conta.");
  // The whole diary is checked, not just the procedures: without a session there is no renewal
  // attempt either. Nor is an event sent, as no session has ended.
  EXPECT_TRUE(b.ambiente.servidor.diario().empty());
  EXPECT_TRUE(b.ambiente.emitidos().empty());
}

TEST(PainelAdmin, TokenPertoDoFimRenovaUmaVezETodasLevamONovo) {
  Balcao b;
  // 60 is the lifetime left to the session in seconds, short enough for the token to be renewed
  // before use.
  const auto velha = b.ambiente.entrar_como(std::string(ServidorDeTeste::kEmailAdmin), 60);
  EXPECT_EQ(b.painel(), amostra_compacta());
  // One renewal serves all twelve calls. If each asked for its own token, this count would grow
  // and the calls could carry different ones.
  EXPECT_EQ(b.ambiente.servidor.pedidos_a("POST", kRenovar).size(), 1u);
  const auto nova = b.ambiente.conta->sessao();
  ASSERT_TRUE(nova);
  EXPECT_NE(nova->access_token, velha.access_token);
  const auto chamadas = b.chamadas();
  ASSERT_EQ(chamadas.size(), 12u);
  for (const auto& p : chamadas) EXPECT_EQ(*p.cabecalho("authorization"), "Bearer " + nova->access_token);
}

TEST(PainelAdmin, RenovacaoRecusadaSaiDaContaENadaSai) {
  Balcao b;
  b.ambiente.entrar_como(std::string(ServidorDeTeste::kEmailAdmin), 60);
  // The server's answer is a definite refusal of the refresh token, so the account signs out
  // instead of keeping the session for another try.
  b.ambiente.servidor.programar("POST", std::string(kRenovar), RespostaProgramada{400, R"({"error_code":"refresh_token_not_found"})"}, 1);
  EXPECT_EQ(b.painel(), "falha: entre na sua conta.");
  EXPECT_TRUE(b.chamadas().empty());
  EXPECT_FALSE(b.ambiente.conta->sessao());
  const auto eventos = b.ambiente.emitidos();
  // The page is told once that the account changed, however many procedures were waiting for the
  // token.
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].first, "vozelo:conta");
}

TEST(PainelAdmin, SemBackendRecusaComoEstadoAusente) {
  teste::PastaTemporaria pasta;
  // Built without a Balcao so that estado.conta is left unset; the command is registered but has
  // no account to work with.
  nucleo::AppState estado{pasta.caminho()};
  base::Tarefas tarefas{1, 1};
  teste::DespachanteDoApp d{tarefas, [&] { return &estado; }};
  painel::registrar_comandos_do_painel(d);
  base::Resposta<lib::Resposta> r;
  d.despachar({"admin_painel", *base::json::ler(R"({"incluir":true,"dias":30})"), false,
               [&r](lib::Resposta x) { r.responder(std::move(x)); }});
  // The expected text is built by the same function the library offers for a missing state, naming
  // the "conta" state and the command, so the test does not repeat its wording.
  EXPECT_EQ(r.esperar()->error(), lib::texto_estado_ausente("conta", "admin_painel"));
}

}  // namespace
}  // namespace vozelo
