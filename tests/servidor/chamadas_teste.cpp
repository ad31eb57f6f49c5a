// The signed-in calls, the usage event and the release notes against the stand-in.
#include <gtest/gtest.h>

#include "ambiente.hpp"
#include "conta/comandos.hpp"
#include "feedback/comandos.hpp"
#include "medida/comandos.hpp"
#include "nuvem/comandos.hpp"
#include "conta/cota_atual.hpp"
#include "perfil/comandos.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using teste::AmbienteDoBackend;
using teste::PedidoRecebido;
// A hyphenated UUID that medir accepts as it stands. The same value is pasted into the expected
// lp-evento body, so both sides change together.
constexpr const char* kInstalacao = "3f2a9c1e-8b7d-4e6f-a5c4-1b2d3e4f5a6b";

// Flattens a command's result so that value and failure can be compared as one string. A success
// is compact JSON, so a JSON string keeps its quotes and a command with nothing to return reads
// "null". A failure is the error text behind "falha: ", as in "falha: resposta sem texto".
std::string texto(const std::expected<base::json::Valor, std::string>& r) {
  return r ? base::json::compacto(*r) : "falha: " + r.error();
}

// One row of the expected wire log. A false flag is a demand too: that header must be absent, not
// merely unchecked.
struct Esperado {
  std::string metodo, alvo, corpo;
  bool apikey, autorizacao, json;
};

// Makes eight calls in a fixed sequence and then compares the server's journal with the table by
// position. A call added here needs its row at the same index, or each later comparison shifts.
TEST(ChamadasNoFio, CadaChamadaComMetodoCaminhoCabecalhosECorpo) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com");
  auto& c = *a.conta;
  // Taken before the calls, because the expected Authorization value is built from it. Signing in
  // through entrar_como leaves nothing in the journal, which is why the table starts at the
  // transform.
  const std::string token = c.sessao()->access_token;
  EXPECT_EQ(texto(conta::comandos::transformar_texto(c, "abc", "revisar")), R"("revisar: abc")");
  EXPECT_EQ(texto(perfil::comandos::perfil_dados(c)),
            R"({"nome":"","email":"ana@exemplo.com","criado_em":"2025-03-14T12:00:00.000000+00:00"})");
  // Trimming covers the ideographic space U+3000 as well as plain blanks: the wire shows just "Ana
  // Souza". The channel in origem_declarar is different and travels as " Amigo ", blanks included.
  EXPECT_EQ(texto(perfil::comandos::perfil_salvar_nome(c, "  Ana Souza\u3000")), "null");
  EXPECT_EQ(texto(feedback::comandos::feedback_enviar(c, 4, "  ótimo ", "convite")), "null");
  EXPECT_EQ(texto(medida::comandos::origem_declarar(c, " Amigo ")), "null");
  // The first 12 characters end right after 2000, so this pins the limit and leaves the other
  // quota fields open.
  EXPECT_EQ(texto(conta::comandos::conta_cota(c)).substr(0, 12), R"({"teto":2000)");
  EXPECT_EQ(texto(medida::comandos::medir(c, "app_abriu", kInstalacao)), "null");
  // This command gets a client and a full address instead of the account, so it has neither key
  // nor token to send; its row expects all three headers to be missing.
  EXPECT_EQ(texto(nuvem::comandos::novidades(*c.backend().cliente, a.servidor.endereco() + "/atualiza/novidades.json")), "[]");

  const std::vector<Esperado> esperados = {
      {"POST", "/functions/v1/transformar", R"({"texto":"abc","tipo":"revisar"})", true, true, true},
      {"GET", "/rest/v1/perfis?select=nome,email,criado_em", "", true, true, false},
      {"POST", "/rest/v1/rpc/salvar_meu_nome", R"({"p_nome":"Ana Souza"})", true, true, true},
      {"POST", "/rest/v1/rpc/enviar_feedback", R"({"p_nota":4,"p_texto":"ótimo","p_de_onde":"convite","p_versao":")" +
                                                   nuvem::versao_do_programa() + R"("})", true, true, true},
      {"POST", "/rest/v1/rpc/declarar_origem", R"({"p_canal":" Amigo "})", true, true, true},
      {"GET", "/functions/v1/transcrever", "", true, true, false},
      {"POST", "/functions/v1/lp-evento", std::string(R"({"visita":")") + kInstalacao + R"(","tipo":"app_abriu"})", false, false, true},
      {"GET", "/atualiza/novidades.json", "", false, false, false},
  };
  const auto d = a.servidor.diario();
  // Stops the test on a length mismatch, since the loop below indexes esperados with the journal's
  // positions.
  ASSERT_EQ(d.size(), esperados.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    const auto& e = esperados[i];
    EXPECT_EQ(d[i].metodo, e.metodo);
    EXPECT_EQ(d[i].alvo, e.alvo);
    EXPECT_EQ(d[i].corpo, e.corpo) << e.alvo;
    // An absent header is turned into "-", so one comparison catches both a missing header and an
    // unwanted one. For lp-evento the expected side is "-", and a key sent there would fail.
    EXPECT_EQ(d[i].cabecalho("apikey") ? *d[i].cabecalho("apikey") : "-", e.apikey ? a.servidor.chave() : "-") << e.alvo;
    EXPECT_EQ(d[i].cabecalho("authorization") ? *d[i].cabecalho("authorization") : "-", e.autorizacao ? "Bearer " + token : "-") << e.alvo;
    EXPECT_EQ(d[i].cabecalho("content-type") ? *d[i].cabecalho("content-type") : "-", e.json ? "application/json" : "-") << e.alvo;
  }
}

// Without a session the commands that need one fail locally, each with its own wording, and the
// journal stays empty. conta_cota is the exception: it succeeds with whatever quota the account
// holds, which is null at first.
TEST(ChamadasNoFio, SemSessaoNenhumPedidoSai) {
  AmbienteDoBackend a;
  auto& c = *a.conta;
  EXPECT_EQ(texto(conta::comandos::transformar_texto(c, "a", "b")), "falha: Entre na sua conta pra usar os transforms.");
  EXPECT_EQ(texto(perfil::comandos::perfil_dados(c)), "falha: entre na sua conta.");
  EXPECT_EQ(texto(perfil::comandos::perfil_salvar_nome(c, "x")), "falha: entre na sua conta.");
  EXPECT_EQ(texto(feedback::comandos::feedback_enviar(c, std::nullopt, "", "")), "falha: Entra na sua conta pra me mandar isso.");
  EXPECT_EQ(texto(medida::comandos::origem_declarar(c, "x")), "falha: entre na sua conta.");
  EXPECT_EQ(texto(conta::comandos::conta_cota(c)), "null");
  // Plants a quota with no session, which shows that conta_cota reads the held value instead of
  // asking the server. The 13 characters compared run through the comma, so the limit is exactly
  // null.
  c.trocar_cota(nuvem::Cota{});
  EXPECT_EQ(texto(conta::comandos::conta_cota(c)).substr(0, 13), R"({"teto":null,)");
  EXPECT_TRUE(a.servidor.diario().empty());
  EXPECT_TRUE(a.log().empty());
}

// A 2xx reply must carry a text. An empty string counts as one and comes back as "", while null or
// a missing field is a failure. Outside 2xx the body is ignored: the 401 row holds a valid text
// and is still refused. 599 has no standard phrase, so the placeholder phrase appears in the
// message.
TEST(ChamadasNoFio, TransformacaoRespostas) {
  const struct {
    int status;
    const char* corpo;
    const char* resultado;
  } casos[] = {
      {200, R"({"texto":null})", "falha: resposta sem texto"},
      {200, R"({"outro":1})", "falha: resposta sem texto"},
      {200, R"({"texto":""})", R"("")"},
      {201, R"({"texto":"ok","x":[1]})", R"("ok")"},
      {401, R"({"texto":"x"})", "falha: o servidor recusou (401 Unauthorized)"},
      {599, "", "falha: o servidor recusou (599 <unknown status code>)"},
  };
  for (const auto& c : casos) {
    // Each row gets a new environment, so neither a programmed reply nor a session carries over to
    // the next one.
    AmbienteDoBackend a;
    a.entrar_como("ana@exemplo.com");
    a.servidor.programar("POST", "/functions/v1/transformar", {c.status, c.corpo});
    EXPECT_EQ(texto(conta::comandos::transformar_texto(*a.conta, "a", "b")), c.resultado) << c.corpo;
    EXPECT_TRUE(a.conta->sessao());  // a refusal signs nobody out
  }
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com");
  a.servidor.programar("POST", "/functions/v1/transformar", {200, "<html>"});
  const std::string f = texto(conta::comandos::transformar_texto(*a.conta, "a", "b"));
  // The body is not JSON. The exact wording is left open, but it must differ from the
  // missing-field message so that the two causes stay distinguishable.
  EXPECT_TRUE(f.starts_with("falha: ") && f != "falha: resposta sem texto") << f;
  // With derrubar set the caller gets no reply at all. The transform must not report this with the
  // "Sem conexão" opening that feedback_enviar uses for the same event.
  teste::RespostaProgramada cai;
  cai.derrubar = true;
  a.servidor.programar("POST", "/functions/v1/transformar", cai);
  const std::string g = texto(conta::comandos::transformar_texto(*a.conta, "a", "b"));
  EXPECT_FALSE(g.starts_with("falha: Sem conexão")) << g;
}

TEST(ChamadasNoFio, PerfilRespostas) {
  const struct {
    int status;
    const char* corpo;
    const char* resultado;
  } casos[] = {
      {200, "[]", "falha: não achei este perfil"},
      {200, R"([{"nome":"Outra","email":"bia@exemplo.com","criado_em":"c"},{"nome":"Ana","email":"Ana@Exemplo.com","criado_em":"d"}])",
       R"({"nome":"Ana","email":"Ana@Exemplo.com","criado_em":"d"})"},
      {200, R"([{"nome":"Outra","email":"bia@exemplo.com","criado_em":"c"}])", "falha: não achei este perfil"},
      {200, R"([{"email":"ana@exemplo.com","criado_em":"c","extra":true}])", R"({"nome":"","email":"ana@exemplo.com","criado_em":"c"})"},
      {404, "[]", "falha: o servidor recusou (404 Not Found)"},
  };
  for (const auto& c : casos) {
    AmbienteDoBackend a;
    a.entrar_como("ana@exemplo.com");
    a.servidor.programar("GET", "/rest/v1/perfis?select=nome,email,criado_em", {c.status, c.corpo});
    EXPECT_EQ(texto(perfil::comandos::perfil_dados(*a.conta)), c.resultado) << c.corpo;
  }
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com");
  // Null is not treated like a missing nome: it is a type error, reported with the item's index
  // and the field. criado_em is missing here too, but the message starts with nome.
  a.servidor.programar("GET", "/rest/v1/perfis?select=nome,email,criado_em", {200, R"([{"nome":null,"email":"ana@exemplo.com"}])"});
  EXPECT_TRUE(texto(perfil::comandos::perfil_dados(*a.conta)).starts_with("falha: no item 0: no campo `nome`"));
}

// The name is trimmed and cut to 80 characters, and a blank one is sent as "" instead of being
// refused, so a name can be cleared.
TEST(ChamadasNoFio, NomeComoSalvo) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com");
  // Eighty accented letters take 160 bytes in UTF-8. They arrive whole, which proves that the
  // limit counts characters; a byte limit would have kept forty.
  const std::string cem(100, 'n'), oitenta_acentos = [] {
    std::string s;
    for (int i = 0; i < 80; ++i) s += "é";
    return s;
  }();
  // The blank name is spelled as std::string because a braced list in a range-for needs one
  // element type.
  for (const std::string& nome : {cem, oitenta_acentos + " ", std::string(" \t ")})
    ASSERT_EQ(texto(perfil::comandos::perfil_salvar_nome(*a.conta, nome)), "null");
  const auto d = a.servidor.pedidos_a("POST", "/rest/v1/rpc/salvar_meu_nome");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].corpo, R"({"p_nome":")" + std::string(80, 'n') + R"("})");
  EXPECT_EQ(d[1].corpo, R"({"p_nome":")" + oitenta_acentos + R"("})");
  EXPECT_EQ(d[2].corpo, R"({"p_nome":""})");
  // A refusal here has its own sentence with the status in brackets, unlike the general "o
  // servidor recusou" of the other calls.
  a.servidor.programar("POST", "/rest/v1/rpc/salvar_meu_nome", {403, ""});
  EXPECT_EQ(texto(perfil::comandos::perfil_salvar_nome(*a.conta, "x")), "falha: não consegui salvar o nome (403 Forbidden)");
}

TEST(ChamadasNoFio, FeedbackCorpoETextos) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com");
  auto& c = *a.conta;
  // A blank text with no score is nothing to send, so it is refused before any request. The
  // journal has to be checked now, before the accepted calls below fill it.
  EXPECT_EQ(texto(feedback::comandos::feedback_enviar(c, std::nullopt, " \n ", "convite")),
            "falha: Escreve alguma coisa, ou dá uma nota.");
  EXPECT_TRUE(a.servidor.diario().empty());
  std::string acentos;
  for (int i = 0; i < 4000; ++i) acentos += "á";
  // A score alone is enough, and the blank text then goes out as null. The origin is matched
  // exactly: "Convite", "painel" and "" all become "ajustes", and "convite" is kept.
  ASSERT_EQ(texto(feedback::comandos::feedback_enviar(c, 4, "   ", "Convite")), "null");
  // Zero is a real score, not an absent one. The text is cut at 4000 characters: 4001 letters lose
  // one, while the 4000 accented letters of the next call, 8000 bytes, pass uncut.
  ASSERT_EQ(texto(feedback::comandos::feedback_enviar(c, 0, std::string(4001, 'x'), "painel")), "null");
  ASSERT_EQ(texto(feedback::comandos::feedback_enviar(c, std::nullopt, acentos, "")), "null");
  const auto d = a.servidor.pedidos_a("POST", "/rest/v1/rpc/enviar_feedback");
  ASSERT_EQ(d.size(), 3u);
  const std::string v = nuvem::versao_do_programa();
  EXPECT_EQ(d[0].corpo, R"({"p_nota":4,"p_texto":null,"p_de_onde":"ajustes","p_versao":")" + v + R"("})");
  EXPECT_EQ(d[1].corpo, R"({"p_nota":0,"p_texto":")" + std::string(4000, 'x') + R"(","p_de_onde":"ajustes","p_versao":")" + v + R"("})");
  EXPECT_EQ(d[2].corpo, R"({"p_nota":null,"p_texto":")" + acentos + R"(","p_de_onde":"ajustes","p_versao":")" + v + R"("})");

  // The phrase "muitos envios" in the body decides first, whatever the status (429 and 500 give
  // the same text), and it is case-sensitive: "Muitos envios" with 400 falls to the general
  // message. A 2xx reply succeeds without its body being read as JSON.
  const struct {
    int status;
    const char* corpo;
    const char* resultado;
    bool loga;
  } casos[] = {
      {429, R"({"erro":"muitos envios hoje"})", "falha: Você já mandou bastante coisa hoje. Continua amanhã.", true},
      {500, "muitos envios", "falha: Você já mandou bastante coisa hoje. Continua amanhã.", true},
      {401, R"({"message":"JWT expired"})", "falha: Sua sessão expirou. Entra de novo e me manda.", true},
      {400, "Muitos envios", "falha: Não consegui enviar agora. Tenta de novo em instantes.", true},
      {201, "qualquer", "null", false},
      {204, "", "null", false},
  };
  for (const auto& caso : casos) {
    AmbienteDoBackend b;
    b.entrar_como("ana@exemplo.com");
    b.servidor.programar("POST", "/rest/v1/rpc/enviar_feedback", {caso.status, caso.corpo});
    EXPECT_EQ(texto(feedback::comandos::feedback_enviar(*b.conta, 5, "oi", "convite")), caso.resultado);
    if (caso.loga) {
      // Each refusal is logged once with status and raw body, so the user sees a friendly text and
      // the log keeps the cause. The status phrase comes from the same helper, so what is checked
      // is the composition of the line.
      EXPECT_EQ(b.log(), std::vector<std::string>{fmt::format("[feedback] {}: {}", nuvem::status_com_frase(caso.status), caso.corpo)});
    } else {
      EXPECT_TRUE(b.log().empty());
    }
  }
  teste::RespostaProgramada cai;
  cai.derrubar = true;
  a.servidor.programar("POST", "/rest/v1/rpc/enviar_feedback", cai);
  // With no reply there is no status or body to record, so the text differs and nothing is logged.
  // The empty log also covers the earlier calls on this account.
  EXPECT_EQ(texto(feedback::comandos::feedback_enviar(c, 5, "oi", "convite")), "falha: Sem conexão agora. Tenta de novo daqui a pouco.");
  EXPECT_TRUE(a.log().empty());
}

// An absent argument and a JSON null both mean "no score", which is a success holding an empty
// optional. The accepted range is that of uint8_t, 0 to 255.
TEST(ChamadasNoFio, NotaDoArgumento) {
  using feedback::comandos::ler_nota;
  EXPECT_EQ(ler_nota(nullptr).value(), std::optional<std::uint8_t>());
  const base::json::Valor nulo, zero(0), maximo(255), acima(256), negativa(-1), fracao(4.5), texto_("4");
  EXPECT_EQ(ler_nota(&nulo).value(), std::optional<std::uint8_t>());
  EXPECT_EQ(ler_nota(&zero).value(), std::optional<std::uint8_t>(0));
  EXPECT_EQ(ler_nota(&maximo).value(), std::optional<std::uint8_t>(255));
  // 256 and -1 are out of range, 4.5 is not whole and "4" is a string; each is an error instead of
  // being rounded, wrapped or converted.
  for (const auto* ruim : {&acima, &negativa, &fracao, &texto_}) EXPECT_FALSE(ler_nota(ruim));
}

// Usage events need no session, and medir answers null in each case here, so a caller can't learn
// from the result whether anything was sent. The journal and the log tell the cases apart.
TEST(ChamadasNoFio, MedirSoEnviaEventosValidosENuncaFalha) {
  AmbienteDoBackend a;
  auto& c = *a.conta;
  // Names must match whole and in the same case: one differs by a capital, one is cut short, one
  // is empty and one has a letter too many.
  for (const char* tipo : {"App_abriu", "app_abri", "", "cadastro_erros"})
    EXPECT_EQ(texto(medida::comandos::medir(c, tipo, kInstalacao)), "null");
  // The id must be the bare 36-character form. Missing hyphens, braces, a blank at either end, a
  // non-hex "g" and a hyphen one place off are all dropped silently.
  for (const char* id : {"3f2a9c1e8b7d4e6fa5c41b2d3e4f5a6b", "{3f2a9c1e-8b7d-4e6f-a5c4-1b2d3e4f5a6b}",
                         " 3f2a9c1e-8b7d-4e6f-a5c4-1b2d3e4f5a6b", "3f2a9c1e-8b7d-4e6f-a5c4-1b2d3e4f5a6b ",
                         "3f2a9c1e-8b7d-4e6f-a5c4-1b2d3e4f5a6g", "3f2a9c1e-8b7d4-e6f-a5c4-1b2d3e4f5a6b"})
    EXPECT_EQ(texto(medida::comandos::medir(c, "app_abriu", id)), "null");
  EXPECT_TRUE(a.servidor.diario().empty());
  EXPECT_TRUE(a.log().empty());

  a.servidor.programar("POST", "/functions/v1/lp-evento", {500, "erro"});
  // Upper-case hex passes the id check. A refusal by the server is ignored without a log line; one
  // request was made and that is the end of it.
  EXPECT_EQ(texto(medida::comandos::medir(c, "cadastro_erro", "3F2A9C1E-8B7D-4E6F-A5C4-1B2D3E4F5A6B")), "null");
  EXPECT_EQ(a.servidor.diario().size(), 1u);
  EXPECT_TRUE(a.log().empty());

  teste::RespostaProgramada cai;
  cai.derrubar = true;
  // Clears the programmed 500 first, so that the next call meets the dropped connection.
  a.servidor.desprogramar();
  a.servidor.programar("POST", "/functions/v1/lp-evento", cai);
  EXPECT_EQ(texto(medida::comandos::medir(c, "app_abriu", kInstalacao)), "null");
  // Unlike a refusal, a failed connection is logged, with the event's name in the line.
  ASSERT_EQ(a.log().size(), 1u);
  EXPECT_TRUE(a.log()[0].starts_with("[medida] app_abriu não subiu: ")) << a.log()[0];
  EXPECT_EQ(a.servidor.diario().size(), 2u);  // no retry
}

TEST(ChamadasNoFio, OrigemDeclarada) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com");
  // An empty channel is not filtered locally; the server gets "" and decides.
  EXPECT_EQ(texto(medida::comandos::origem_declarar(*a.conta, "")), "null");
  EXPECT_EQ(a.servidor.diario().back().corpo, R"({"p_canal":""})");
  a.servidor.programar("POST", "/rest/v1/rpc/declarar_origem", {400, "{}"});
  EXPECT_EQ(texto(medida::comandos::origem_declarar(*a.conta, "x")), "falha: o servidor recusou (400 Bad Request)");
}

// Release notes are optional to the caller: each failure here gives an empty list and no log line,
// never an error. Unknown fields such as titulo are left out of the result.
TEST(ChamadasNoFio, NovidadesTudoOuNada) {
  AmbienteDoBackend a;
  auto& cliente = *a.conta->backend().cliente;
  const std::string endereco = a.servidor.endereco() + "/atualiza/novidades.json";
  a.servidor.definir_novidades(R"({"notas":[{"versao":"0.2.0","data":"2025-06-01","texto":"Novo","titulo":"x"}]})");
  EXPECT_EQ(texto(nuvem::comandos::novidades(cliente, endereco)), R"([{"versao":"0.2.0","data":"2025-06-01","texto":"Novo"}])");
  // The first note is complete and the second lacks data. One bad note empties the whole list
  // instead of shortening it.
  a.servidor.definir_novidades(R"({"notas":[{"versao":"0.2.0","data":"d","texto":"a"},{"versao":"0.1.0","texto":"b"}]})");
  EXPECT_EQ(texto(nuvem::comandos::novidades(cliente, endereco)), "[]");
  // The body is valid, so it is the 404 alone that empties the list. The next two calls cover a
  // port that does not answer and a string that is no address.
  a.servidor.programar("GET", "/atualiza/novidades.json", {404, R"({"notas":[{"versao":"1","data":"d","texto":"t"}]})"});
  EXPECT_EQ(texto(nuvem::comandos::novidades(cliente, endereco)), "[]");
  EXPECT_EQ(texto(nuvem::comandos::novidades(cliente, "http://127.0.0.1:1/atualiza/novidades.json")), "[]");
  EXPECT_EQ(texto(nuvem::comandos::novidades(cliente, "não é endereço")), "[]");
  EXPECT_TRUE(a.log().empty());
}

// A failed read must leave three traces and no more: one log line, the old quota untouched, and no
// event to the page. The last row shows that a nested error names its path, cota first and then
// the missing field.
TEST(ChamadasNoFio, LeituraDaCota) {
  const struct {
    int status;
    const char* corpo;
    const char* log;
  } casos[] = {
      {404, "{}", "[cota] nao consegui ler: o servidor recusou (404 Not Found)"},
      {200, R"({"cota":null})", "[cota] nao consegui ler: resposta sem cota"},
      {200, R"({})", "[cota] nao consegui ler: resposta sem cota"},
      {200, R"({"cota":{"usadas":1}})", "[cota] nao consegui ler: no campo `cota`: falta o campo `proximo_bloqueado`"},
  };
  for (const auto& c : casos) {
    AmbienteDoBackend a;
    a.entrar_como("ana@exemplo.com");
    // Seeds a quota so that a failed read which cleared it would be noticed; starting from none,
    // that would look the same as keeping it.
    a.conta->trocar_cota(nuvem::Cota{});
    a.servidor.programar("GET", "/functions/v1/transcrever", {c.status, c.corpo});
    conta::atualizar_cota(*a.conta);
    EXPECT_EQ(a.log(), std::vector<std::string>{c.log});
    EXPECT_EQ(a.conta->cota(), nuvem::Cota{});
    EXPECT_TRUE(a.emitidos().empty());
  }
  AmbienteDoBackend a;
  // Publishing no quota is a no-op: nothing is stored and nothing is emitted.
  conta::publicar_cota(*a.conta, std::nullopt);
  EXPECT_FALSE(a.conta->cota());
  EXPECT_TRUE(a.emitidos().empty());
  a.entrar_como("ana@exemplo.com");
  conta::atualizar_cota(*a.conta);
  ASSERT_EQ(a.emitidos().size(), 1u);
  EXPECT_EQ(a.emitidos()[0].first, "vozelo:cota");
  // The event's payload is the serialised form of the quota now held, so page and account agree.
  EXPECT_EQ(a.emitidos()[0].second, base::json::texto_compacto(*a.conta->cota()));
}

// A dictation's quota carries no administrator flag: what the account is known to be stays until an answer
// says otherwise, and the page is told what is kept. A new sign-in starts from nothing.
TEST(ChamadasNoFio, CotaSemOFlagDeAdminGuardaOQueSeSabe) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com");
  // Parses a quota, publishes it and returns the flag kept next to the payload last emitted. Both
  // dereferences assume the literal parses, so each one needs usadas and proximo_bloqueado.
  const auto publicar = [&](const char* cota) {
    conta::publicar_cota(*a.conta, *nuvem::ler_cota(*base::json::ler(cota)));
    return std::pair{a.conta->cota()->admin, a.emitidos().back().second};
  };
  // The rows run in order on one account, and each result depends on those before. Row 1 has no
  // flag and nothing is known, so false. Row 2 sets true, which rows 3 and 4 keep. Row 5 says
  // false outright, and row 6 keeps that.
  const struct {
    const char* cota;
    bool admin;
  } passos[] = {
      {R"({"usadas":1,"proximo_bloqueado":false})", false},
      {R"({"usadas":2,"proximo_bloqueado":false,"admin":true})", true},
      {R"({"usadas":3,"proximo_bloqueado":false})", true},
      {R"({"usadas":4,"proximo_bloqueado":false,"teto":10})", true},
      {R"({"usadas":5,"proximo_bloqueado":false,"admin":false})", false},
      {R"({"usadas":6,"proximo_bloqueado":false})", false},
  };
  for (const auto& p : passos) {
    const auto [admin, emitido] = publicar(p.cota);
    EXPECT_EQ(admin, p.admin) << p.cota;
    // The closing brace in the pattern works because admin is the last field serialised; a field
    // added after it would break this search.
    EXPECT_NE(emitido.find(p.admin ? R"("admin":true})" : R"("admin":false})"), std::string::npos) << emitido;
  }
  (void)publicar(R"({"usadas":7,"proximo_bloqueado":false,"admin":true})");
  // The flag was true for ana just before, so a value leaking into bia's session would show in the
  // last check.
  a.entrar_como("bia@exemplo.com");
  EXPECT_FALSE(a.conta->cota());
  EXPECT_FALSE(publicar(R"({"usadas":1,"proximo_bloqueado":false})").first);
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

// What later callers of the stand-in rely on: the synchronisation procedures answer empty, and the
// backend's own checks of key and token hold.
TEST(Substituto, ProcedimentosDeSincroniaVaziosEConferenciaDeChaveEToken) {
  AmbienteDoBackend a;
  a.entrar_como("ana@exemplo.com");
  const auto& b = a.conta->backend();
  const std::string token = a.conta->sessao()->access_token;
  const base::json::Valor vazio{base::json::Objeto{}};
  // The token is a parameter so that a false one can be sent through the same path. The body is
  // passed by address and has to live until the call returns.
  const auto chamar = [&](std::string_view procedimento, std::string_view t) {
    return b.cliente->enviar(nuvem::pedido_assinado(b, "POST", "/rest/v1/rpc/" + std::string(procedimento), t, &vazio, 5s));
  };
  EXPECT_EQ(chamar("meus_ajustes", token)->corpo, "[]");
  EXPECT_EQ(chamar("meus_insights", token)->corpo, "{}");
  base::json::Valor ajuste{base::json::Objeto{}};
  ajuste.por("p_dados", base::json::Valor(base::json::Lista{})).por("p_tipo", "atalhos");
  auto carimbo = base::json::ler(
      b.cliente->enviar(nuvem::pedido_assinado(b, "POST", "/rest/v1/rpc/salvar_ajuste", token, &ajuste, 5s))->corpo);
  // A stored copy is answered with a bare integer, not an object.
  ASSERT_TRUE(carimbo && carimbo->inteiro());
  EXPECT_EQ(chamar("salvar_ajuste", token)->status, 400);  // a copy needs its kind and its data
  EXPECT_EQ(chamar("meus_ajustes", "token-falso")->status, 401);
  // A copy of the backend with just the public key changed. The token is still the good one, so
  // the 401 can come from the key check alone.
  nuvem::Backend sem_chave = b;
  sem_chave.chave_publica = "outra";
  EXPECT_EQ(sem_chave.cliente->enviar(nuvem::pedido_assinado(sem_chave, "POST", "/rest/v1/rpc/meus_ajustes", token, &vazio, 5s))->status, 401);
}

}  // namespace
}  // namespace vozelo
