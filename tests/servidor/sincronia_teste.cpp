// The synchronisation with the account against the stand-in over loopback HTTP: the decision per kind, the
// request bodies, the marks per account, the statistics merge, the reloads and the event, and the replies
// that go wrong.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/ranges.h>

#include "ambiente.hpp"
#include "atalhos/comandos.hpp"
#include "base/arquivo.hpp"
#include "base/tempo.hpp"
#include "dicionario/comandos.hpp"
#include "nucleo/estado.hpp"
#include "lib/resguardo.hpp"
#include "sincronia/decisao.hpp"
#include "sincronia/rpc.hpp"
#include "sincronia/sincronizar.hpp"

namespace vozelo::sincronia {
namespace {

namespace json = base::json;
using teste::AmbienteDoBackend;
using lib::carregar_marcas;
using lib::gravar_marcas;
using lib::Marca;
using lib::Marcas;

// Neither constant has its members in byte order (gatilho, ligado, texto), so a comparison with
// sorted text fails if the sorting is skipped.
constexpr std::string_view kAtalhosA = R"([{"gatilho":"abc","texto":"alfa","ligado":true}])";
constexpr std::string_view kAtalhosB = R"([{"texto":"beta","gatilho":"bcd","ligado":false}])";

// The text a download writes: pretty, members in byte order.
std::string como_desce(std::string_view dados) { return json::bonito(em_ordem_de_bytes(*json::ler(dados))); }

struct Mundo {
  AmbienteDoBackend amb;
  std::filesystem::path dados = amb.pasta / "dados";
  // The declaration order matters: `dados` is made from `amb`, and the state from `dados`.
  nucleo::AppState estado{dados};
  conta::Sessao sessao;

  // With false nobody signs in and `sessao` stays empty.
  explicit Mundo(bool entrar = true) {
    if (entrar) sessao = amb.entrar_como("ana@exemplo.com");
  }
  // Runs one whole synchronisation on the calling thread, so its effects can be checked as soon as
  // it returns.
  void rodar() { sincronizar_ajustes(*amb.conta, estado); }
  void escrever(std::string_view arquivo, std::string_view texto) { amb.pasta.escrever(dados / arquivo, std::string(texto)); }
  std::string ler(std::string_view arquivo) const { return amb.pasta.ler(dados / arquivo); }
  // Reads all the marks and changes only this kind's, so the marks of other kinds survive. It has
  // to return void because of ASSERT_TRUE, which on failure leaves only this function and not the
  // test that called it.
  void marcar(std::string_view tipo, Marca m) {
    Marcas marcas = carregar_marcas(dados);
    marcas[std::string(tipo)] = m;
    ASSERT_TRUE(gravar_marcas(dados, marcas));
  }
  // Read from disk at each call, so it shows what a run really saved; empty when the kind has no
  // mark.
  std::optional<Marca> marca(std::string_view tipo) const {
    const Marcas m = carregar_marcas(dados);
    auto it = m.find(tipo);
    return it == m.end() ? std::nullopt : std::optional(it->second);
  }
  bool no_log(std::string_view trecho) const {
    const auto l = amb.log();
    return std::any_of(l.begin(), l.end(), [&](const std::string& x) { return x.find(trecho) != std::string::npos; });
  }
  std::vector<teste::PedidoRecebido> rpc(std::string_view nome) const {
    return amb.servidor.pedidos_a("POST", fmt::format("/rest/v1/rpc/{}", nome));
  }
  // Counts from the creation of this Mundo on: after a second run, an unchanged number means that
  // the run emitted nothing.
  int sincronizou() const {
    const auto e = amb.emitidos();
    return static_cast<int>(std::count(e.begin(), e.end(), std::pair<std::string, std::string>{"vozelo:sincronizou", "null"}));
  }
};

// Each row sets up the local file, the mark of the last exchange and the account's row, then
// expects one of three outcomes. A file whose fingerprint differs from the mark's has changed
// here; a row whose stamp differs from the mark's has changed in the account. One change moves in
// its own direction, and two are settled by time.
TEST(Sincronia, TabelaDaDecisaoPorTipoNoFio) {
  enum Efeito { nada, subiu, desceu };
  struct Caso {
    const char* nome;
    // None means no file. The text "[]" with no mark counts as nothing to send, but this goes by
    // the exact text: "[ ]" is uploaded.
    std::optional<std::string_view> local;
    std::optional<std::string_view> impresso;  // the text whose fingerprint the mark holds; none: no mark
    // The stamp the account's row had at the last exchange. With 1000 here and an unchanged file,
    // a row at 1000 does nothing and a row at 1001 is downloaded.
    std::int64_t servidor_em;
    // When the local copy last changed, compared with the row's stamp only if both sides changed.
    // Against a row at 1001, a local 1002 uploads and a local 1001 downloads, so a tie goes to the
    // account.
    std::uint64_t local_em;
    // A row stamped 0 is still a row: with no mark it is downloaded, and a missing mark is not
    // taken for a stamp of 0.
    std::optional<std::int64_t> em;  // the account's row (kAtalhosB); none: no row
    // Writes the mark under another user's id. The local content then belongs to somebody else: a
    // row replaces it, and without a row it stays where it is and is not uploaded.
    bool outra_conta;
    Efeito esperado;
  };
  const Caso casos[] = {
      {"sem arquivo e sem linha", std::nullopt, std::nullopt, 0, 0, std::nullopt, false, nada},
      {"sem arquivo, com linha", std::nullopt, std::nullopt, 0, 0, 1000, false, desceu},
      {"lista vazia nunca trocada, com linha", "[]", std::nullopt, 0, 0, 1000, false, desceu},
      {"lista vazia, sem linha", "[]", std::nullopt, 0, 0, std::nullopt, false, nada},
      {"[ ] nao e vazio", "[ ]", std::nullopt, 0, 0, std::nullopt, false, subiu},
      {"conteudo sem linha", kAtalhosA, std::nullopt, 0, 0, std::nullopt, false, subiu},
      {"linha e nenhuma marca", kAtalhosA, std::nullopt, 0, 0, 0, false, desceu},
      {"igual e mesmo carimbo", kAtalhosA, kAtalhosA, 1000, 5, 1000, false, nada},
      {"igual e carimbo novo", kAtalhosA, kAtalhosA, 1000, 5, 1001, false, desceu},
      {"mudou e mesmo carimbo", kAtalhosA, "[]", 1000, 5, 1000, false, subiu},
      {"os dois mudaram, conta mais nova", kAtalhosA, "[]", 1000, 1001, 1001, false, desceu},
      {"os dois mudaram, maquina mais nova", kAtalhosA, "[]", 1000, 1002, 1001, false, subiu},
      {"esvaziada depois de trocar", "[]", kAtalhosA, 1000, 5, 1000, false, subiu},
      {"marcas de outra conta, com linha", kAtalhosA, kAtalhosA, 1000, 5, 1000, true, desceu},
      {"marcas de outra conta, sem linha", kAtalhosA, "[]", 1000, 5, std::nullopt, true, nada},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Mundo m;
    if (c.local) m.escrever("atalhos.json", *c.local);
    // Without a fingerprint no mark is written at all, and the two times of the case go unused.
    if (c.impresso)
      m.marcar("atalhos", Marca{impressao(*c.impresso), c.servidor_em, c.local_em,
                                c.outra_conta ? "usuario-de-outra-conta" : m.sessao.user_id});
    if (c.em) m.amb.servidor.definir_ajuste("ana@exemplo.com", "atalhos", std::string(kAtalhosB), *c.em);
    // Taken before the run, to prove later that an upload or a run with nothing to do leaves the
    // file byte for byte as it was.
    const std::string antes = m.ler("atalhos.json");
    const auto marca_antes = m.marca("atalhos");

    m.rodar();

    const auto subidas = m.rpc("salvar_ajuste");
    const auto remoto = m.amb.servidor.ajuste("ana@exemplo.com", "atalhos");
    switch (c.esperado) {
      case nada:
        EXPECT_EQ(m.ler("atalhos.json"), antes);
        EXPECT_TRUE(subidas.empty());
        EXPECT_FALSE(m.no_log("atalhos"));
        EXPECT_EQ(m.sincronizou(), 0);
        break;
      case subiu: {
        ASSERT_EQ(subidas.size(), 1u);
        // The upload is compact with its members sorted, whatever the layout of the local file.
        EXPECT_EQ(subidas[0].corpo, fmt::format(R"({{"p_dados":{},"p_tipo":"atalhos"}})",
                                                json::compacto(em_ordem_de_bytes(*json::ler(*c.local)))));
        ASSERT_TRUE(remoto);
        EXPECT_TRUE(m.no_log("[sincronia] subi atalhos"));
        EXPECT_EQ(m.ler("atalhos.json"), antes);
        // The fingerprint is that of the file's own text, not of the compact form that was sent;
        // otherwise the next run would take the untouched file for a change. The stamp is the one
        // the server gave the row, and the local time is carried over, or 0 if there was no mark.
        EXPECT_EQ(m.marca("atalhos"), (Marca{impressao(*c.local), remoto->em, marca_antes ? marca_antes->local_em : 0,
                                              m.sessao.user_id}));
        EXPECT_EQ(m.sincronizou(), 0);  // uploads alone change nothing here
        break;
      }
      case desceu:
        EXPECT_TRUE(subidas.empty());
        EXPECT_EQ(m.ler("atalhos.json"), como_desce(kAtalhosB));
        // A download also writes the second copy in the backup folder, with the same text as the
        // main file.
        EXPECT_EQ(m.amb.pasta.ler(lib::pasta_de_resguardo(m.dados) / "atalhos.json"), como_desce(kAtalhosB));
        EXPECT_TRUE(m.no_log("[sincronia] desci atalhos da conta"));
        // Here the fingerprint is of the text as written, pretty and sorted, and not as the
        // account sent it, so that the next run finds the file unchanged.
        EXPECT_EQ(m.marca("atalhos"), (Marca{impressao(como_desce(kAtalhosB)), *c.em, m.amb.agora_s(), m.sessao.user_id}));
        // The list in memory is reloaded too, so the program uses the downloaded shortcuts without
        // a restart.
        EXPECT_EQ(m.estado.atalhos.copia(), (atalhos::ListaDeAtalhos{{"bcd", "beta", false}}));
        EXPECT_EQ(m.sincronizou(), 1);
        break;
    }
  }
}

// One request brings all the kinds, and one event announces them together after the run, not one
// event per kind.
TEST(Sincronia, MaquinaNovaDesceOsTresTiposUmaVezComUmEvento) {
  Mundo m;
  // Has no `pacotes` on purpose or not, the file must receive the account's JSON as it came, only
  // sorted and indented, with no member added.
  const std::string dic = R"({"termos":["Vozelo"],"correcoes":[{"para":"Vozelo","de":"vozelo"}]})";
  const std::string est = R"([{"id":"meu","nome":"Meu","instrucao":"Seja breve."}])";
  m.amb.servidor.definir_ajuste("ana@exemplo.com", "dicionario", dic, 1'700'000'100);
  m.amb.servidor.definir_ajuste("ana@exemplo.com", "estilos", est, 1'700'000'200);
  m.amb.servidor.definir_ajuste("ana@exemplo.com", "atalhos", std::string(kAtalhosA), 1'700'000'300);

  m.rodar();

  const auto pedidos = m.rpc("meus_ajustes");
  ASSERT_EQ(pedidos.size(), 1u);
  // A procedure without arguments still gets an empty JSON object as its body.
  EXPECT_EQ(pedidos[0].corpo, "{}");
  EXPECT_EQ(*pedidos[0].cabecalho("apikey"), m.amb.servidor.chave());
  EXPECT_EQ(*pedidos[0].cabecalho("authorization"), "Bearer " + m.sessao.access_token);
  EXPECT_EQ(*pedidos[0].cabecalho("content-type"), "application/json");
  EXPECT_EQ(m.rpc("meus_insights").size(), 1u);
  EXPECT_TRUE(m.rpc("salvar_ajuste").empty());

  const std::pair<const char*, std::pair<std::string, std::int64_t>> tipos[] = {
      {"dicionario", {dic, 1'700'000'100}}, {"estilos", {est, 1'700'000'200}}, {"atalhos", {std::string(kAtalhosA), 1'700'000'300}}};
  for (const auto& [tipo, remoto] : tipos) {
    SCOPED_TRACE(tipo);
    const std::string arquivo = std::string(tipo) + ".json";
    EXPECT_EQ(m.ler(arquivo), como_desce(remoto.first));
    EXPECT_EQ(m.amb.pasta.ler(lib::pasta_de_resguardo(m.dados) / arquivo), como_desce(remoto.first));
    EXPECT_EQ(m.marca(tipo), (Marca{impressao(como_desce(remoto.first)), remoto.second, m.amb.agora_s(), m.sessao.user_id}));
  }
  EXPECT_EQ(m.estado.dicionario.copia().termos, std::vector<std::string>{"Vozelo"});
  EXPECT_EQ(m.estado.estilos.copia().front().id, "meu");
  EXPECT_EQ(m.estado.atalhos.copia(), (atalhos::ListaDeAtalhos{{"abc", "alfa", true}}));
  EXPECT_EQ(m.sincronizou(), 1);

  // The next run finds everything exchanged.
  m.amb.servidor.limpar_diario();
  m.rodar();
  EXPECT_TRUE(m.rpc("salvar_ajuste").empty());
  // Still the one event of the first run: only the journal was cleared above, not the emitted
  // events.
  EXPECT_EQ(m.sincronizou(), 1);
}

// Signed out, a run leaves no trace: no request, no log line, no event, and not even the file of
// marks is created.
TEST(Sincronia, SemEntrarNaoFazNenhumPedido) {
  Mundo m(false);
  m.escrever("atalhos.json", kAtalhosA);
  m.rodar();
  EXPECT_TRUE(m.amb.servidor.diario().empty());
  EXPECT_FALSE(base::existe(m.dados / "sincronia.json"));
  EXPECT_TRUE(m.amb.log().empty());
  EXPECT_TRUE(m.amb.emitidos().empty());
}

// The files Ana left on the machine carry marks with her id, and that is what keeps them out of
// Bruno's account. Her data stays on disk but is not sent under his session.
TEST(Sincronia, TrocaDeContaNaoSobeNadaDaAnterior) {
  Mundo m;
  m.escrever("atalhos.json", kAtalhosA);
  m.escrever("estilos.json", R"([{"id":"meu","nome":"Meu","instrucao":"x"}])");
  m.rodar();  // Ana's data goes up to Ana's account
  ASSERT_TRUE(m.amb.servidor.ajuste("ana@exemplo.com", "atalhos"));

  // Bruno signs in on the same machine; his account holds only a dictionary.
  const conta::Sessao bruno = m.amb.entrar_como("bruno@exemplo.com");
  m.amb.servidor.definir_ajuste("bruno@exemplo.com", "dicionario", R"({"termos":["Bruno"]})", 5);
  m.amb.servidor.limpar_diario();
  m.rodar();
  // The second run proves that the first did not leave Ana's files looking like changes made by
  // Bruno.
  m.rodar();  // and at the next start

  EXPECT_TRUE(m.rpc("salvar_ajuste").empty());
  EXPECT_FALSE(m.amb.servidor.ajuste("bruno@exemplo.com", "atalhos"));
  EXPECT_FALSE(m.amb.servidor.ajuste("bruno@exemplo.com", "estilos"));
  EXPECT_EQ(m.estado.dicionario.copia().termos, std::vector<std::string>{"Bruno"});
  // The downloaded kind now belongs to Bruno, so his later edits to it count as his own.
  EXPECT_EQ(m.marca("dicionario")->conta, bruno.user_id);

  // What Bruno then changes here is his.
  m.amb.servidor.limpar_diario();
  // Bruno's account has no row of this kind yet, so the upload that follows creates it.
  ASSERT_TRUE(atalhos::salvar_atalhos(m.dados, m.estado.atalhos, {{"xyz", "do bruno", true}}));
  m.rodar();
  ASSERT_EQ(m.rpc("salvar_ajuste").size(), 1u);
  ASSERT_TRUE(m.amb.servidor.ajuste("bruno@exemplo.com", "atalhos"));
  EXPECT_EQ(m.amb.servidor.ajuste("bruno@exemplo.com", "atalhos")->dados, R"([{"gatilho":"xyz","ligado":true,"texto":"do bruno"}])");
}

// An empty list means two things. Never exchanged, it is a new machine with nothing to send; after
// an exchange it is the user's deletion, and it must go up or the account would bring the
// shortcuts back.
TEST(Sincronia, ApagarTodosOsAtalhosDepoisDeTrocarSobeAListaVazia) {
  Mundo m;
  ASSERT_TRUE(atalhos::salvar_atalhos(m.dados, m.estado.atalhos, {{"abc", "alfa", true}}));
  // This first run makes the exchange that gives the later empty list its meaning.
  m.rodar();
  const auto primeiro = m.amb.servidor.ajuste("ana@exemplo.com", "atalhos");
  ASSERT_TRUE(primeiro);

  ASSERT_TRUE(atalhos::salvar_atalhos(m.dados, m.estado.atalhos, {}));
  m.rodar();
  const auto segundo = m.amb.servidor.ajuste("ana@exemplo.com", "atalhos");
  ASSERT_TRUE(segundo);
  EXPECT_EQ(segundo->dados, "[]");
  EXPECT_GT(segundo->em, primeiro->em);  // two uploads in the same second still get different stamps
  EXPECT_TRUE(m.estado.atalhos.copia().empty());
}

// A save made in the middle of a run must not be lost: the memory, the file and the mark all keep
// the user's version, although the same run had just downloaded another.
TEST(Sincronia, GravacaoDuranteARodadaSobrevive) {
  Mundo m;
  m.amb.servidor.definir_ajuste("ana@exemplo.com", "atalhos", std::string(kAtalhosB), 1'700'000'000);
  const atalhos::ListaDeAtalhos do_usuario{{"zzz", "salvo durante", true}};
  std::uint64_t salvo_em = 0;
  // The user saves while the run waits for the account's statistics, after the download.
  m.amb.servidor.ao_registrar([&](const teste::PedidoRecebido& p) {
    // The callback runs for all requests; the statistics come after the download, so this one
    // marks the right moment.
    if (p.alvo != "/rest/v1/rpc/meus_insights") return;
    // Taken before the save, so the time in the mark can only be equal or later.
    salvo_em = base::agora_em_segundos();
    ASSERT_TRUE(atalhos::salvar_atalhos(m.dados, m.estado.atalhos, do_usuario));
  });
  m.rodar();
  // Removed before the next run, which would otherwise save the list again; the callback also
  // holds references to locals of this test.
  m.amb.servidor.ao_registrar({});

  EXPECT_TRUE(m.no_log("[sincronia] desci atalhos da conta"));
  EXPECT_EQ(m.estado.atalhos.copia(), do_usuario);
  EXPECT_EQ(m.ler("atalhos.json"), json::texto_bonito(do_usuario));
  // The time of the save must be on disk after the run. A run that wrote back the marks it had
  // read earlier would erase it.
  EXPECT_GE(m.marca("atalhos")->local_em, salvo_em);

  // The next run takes the save up instead of bringing the account's copy back.
  m.rodar();
  const auto remoto = m.amb.servidor.ajuste("ana@exemplo.com", "atalhos");
  ASSERT_TRUE(remoto);
  EXPECT_EQ(remoto->dados, R"([{"gatilho":"zzz","ligado":true,"texto":"salvo durante"}])");
  EXPECT_EQ(m.estado.atalhos.copia(), do_usuario);
}

// The file changes from "um" to "dois" while "um" is on its way. The mark must take the
// fingerprint of what was sent: taking that of the file as it is afterwards would make "dois" look
// already exchanged, and it would never go up.
TEST(Sincronia, SalvarDuranteASubidaSobeNaProxima) {
  Mundo m;
  ASSERT_TRUE(dicionario::salvar_dicionario(m.dados, m.estado.dicionario, {{"um"}, {}, {}}));
  m.amb.servidor.ao_registrar([&](const teste::PedidoRecebido& p) {
    if (p.alvo != "/rest/v1/rpc/salvar_ajuste") return;
    ASSERT_TRUE(dicionario::salvar_dicionario(m.dados, m.estado.dicionario, {{"dois"}, {}, {}}));
  });
  m.rodar();
  m.amb.servidor.ao_registrar({});
  // The first run sent the text it had read before the save, so the account still holds the older
  // word.
  ASSERT_EQ(m.amb.servidor.ajuste("ana@exemplo.com", "dicionario")->dados, R"({"correcoes":[],"pacotes":null,"termos":["um"]})");

  m.rodar();  // the word saved during the upload goes up next
  EXPECT_EQ(m.amb.servidor.ajuste("ana@exemplo.com", "dicionario")->dados, R"({"correcoes":[],"pacotes":null,"termos":["dois"]})");
  EXPECT_EQ(m.estado.dicionario.copia().termos, std::vector<std::string>{"dois"});
}

// The file matches its mark and the row is newer (20 against 10), so this would be a download, but
// `gatilho` is a number and the row does not read as shortcuts. The content is checked before
// anything is written.
TEST(Sincronia, LinhaIlegivelDeixaOArquivoIntacto) {
  Mundo m;
  // The odd spacing and line break would show even a mere reformatting of the file.
  const std::string local = "[\n{\"gatilho\":\"abc\", \"texto\":\"alfa\"}]";
  m.escrever("atalhos.json", local);
  const Marca marca{impressao(local), 10, 5, m.sessao.user_id};
  m.marcar("atalhos", marca);
  m.amb.servidor.definir_ajuste("ana@exemplo.com", "atalhos", R"([{"gatilho":5}])", 20);
  m.rodar();
  EXPECT_EQ(m.ler("atalhos.json"), local);
  // The mark keeps the stamp 10, so the row still counts as new and the next run looks at it
  // again.
  EXPECT_EQ(m.marca("atalhos"), marca);
  EXPECT_TRUE(m.no_log("[sincronia] atalhos da conta veio ilegivel: no item 0: "));
  EXPECT_EQ(m.sincronizou(), 0);
}

// Two ways of being unreadable: the first file is valid JSON without a required member, the second
// is cut short. Neither may replace what the account holds.
TEST(Sincronia, ArquivoLocalQueNaoLeNuncaSobe) {
  Mundo m;
  m.escrever("atalhos.json", R"([{"gatilho":"abc"}])");  // no `texto`
  m.escrever("estilos.json", "[1,");
  m.rodar();
  EXPECT_TRUE(m.rpc("salvar_ajuste").empty());
  EXPECT_TRUE(m.no_log("[sincronia] atalhos local nao e json valido, nao subi: no item 0: falta o campo `texto`"));
  EXPECT_FALSE(m.marca("atalhos"));
}

// The days are merged one by one: day 100 has 5 here and 3 in the account and keeps 5, and day 101
// exists only in the account and comes in with 5. The total of 10 is the sum of the merged days,
// above both the 5 of the machine and the 8 of the account.
TEST(Sincronia, MesclaDasEstatisticasDaConta) {
  Mundo m;
  m.estado.estatisticas.com([](estatisticas::Estatisticas& e) {
    e.ditados = 5;
    e.dia = 100;
    e.dias = {{100, 5, 0, 0.0}};
  });
  m.amb.servidor.definir_insights("ana@exemplo.com",
                                  R"({"ditados":8,"dia":101,"dias":[{"dia":100,"ditados":3},{"dia":101,"ditados":5}]})");
  m.rodar();
  const auto e = m.estado.estatisticas.copia();
  EXPECT_EQ(e.ditados, 10u);
  EXPECT_EQ(e.dia, 101);
  // The newest day is now 101, so today's count is that day's 5, and 100 and 101 in a row make a
  // streak of at least 2.
  EXPECT_EQ(e.ditados_hoje, 5u);
  EXPECT_GE(e.dias_seguidos, 2u);
  EXPECT_EQ(e.dias, (std::vector<estatisticas::Dia>{{100, 5, 0, 0.0}, {101, 5, 0, 0.0}}));
  // The merged result must be saved as well as held in memory.
  EXPECT_EQ(estatisticas::carregar_estatisticas(m.dados), e);
  EXPECT_TRUE(m.no_log("[sincronia] insights da conta: 10 ditados (a maquina tinha 5)"));
  EXPECT_EQ(m.sincronizou(), 1);

  // The account counting no more than the machine changes nothing.
  m.amb.servidor.definir_insights("ana@exemplo.com", R"({"ditados":10})");
  m.rodar();
  EXPECT_TRUE(m.no_log("[sincronia] insights: a conta diz 10 ditados e a maquina tem 10, mantive a maquina"));
  EXPECT_EQ(m.sincronizou(), 1);
}

// A failed step is logged and the run goes on, but the mark and the event must not claim an
// exchange that did not happen.
TEST(Sincronia, RespostasQueDaoErrado) {
  struct Caso {
    const char* procedimento;
    teste::RespostaProgramada resposta;
    // The line expected in the log. A 204 with no body reads as null, and a line break in an error
    // body is written as \n so that the entry stays on one line.
    const char* linha;
  };
  // The stamp has to be a JSON integer: null, 1.5 and the text "123" are all refused, and the
  // upload counts as not done.
  const Caso casos[] = {
      {"meus_ajustes", {500, "quebrou"}, "[sincronia] nao li os ajustes da conta, sigo pros insights: meus_ajustes: 500 Internal Server Error quebrou"},
      {"meus_ajustes", {204, ""}, "[sincronia] nao li os ajustes da conta, sigo pros insights: tipo inválido: null, esperava uma lista"},
      {"meus_ajustes", {200, R"([{"tipo":"atalhos","dados":[]}])"}, "[sincronia] nao li os ajustes da conta, sigo pros insights: no item 0: falta o campo `em`"},
      {"salvar_ajuste", {204, ""}, "[sincronia] nao subi atalhos: salvar_ajuste nao devolveu carimbo: null"},
      {"salvar_ajuste", {200, "1.5"}, "[sincronia] nao subi atalhos: salvar_ajuste nao devolveu carimbo: 1.5"},
      {"salvar_ajuste", {200, R"("123")"}, "[sincronia] nao subi atalhos: salvar_ajuste nao devolveu carimbo: \"123\""},
      {"salvar_ajuste", {500, "x\ny"}, "[sincronia] nao subi atalhos: salvar_ajuste: 500 Internal Server Error x\\ny"},
      {"meus_insights", {500, ""}, "[sincronia] insights ficaram no cache: meus_insights: 500 Internal Server Error "},
      {"meus_insights", {200, "null"}, "[sincronia] insights ficaram no cache: tipo inválido: null, esperava um objeto"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linha);
    Mundo m;
    // An upload is on its way unless the statistics are the point of the case.
    if (std::string_view(c.procedimento) != "meus_insights") m.escrever("atalhos.json", kAtalhosA);
    // Made-up values: the fingerprint does not match the file, so the shortcuts count as changed
    // and due for upload.
    const Marca marca{1, 2, 3, m.sessao.user_id};
    m.marcar("atalhos", marca);
    m.amb.servidor.programar("POST", fmt::format("/rest/v1/rpc/{}", c.procedimento), c.resposta);
    m.rodar();
    EXPECT_TRUE(m.no_log(c.linha)) << fmt::format("{}", fmt::join(m.amb.log(), "\n"));
    // With the old mark still in place, the next run sees the same change and tries again.
    EXPECT_EQ(m.marca("atalhos"), marca);
    EXPECT_EQ(m.rpc("meus_insights").size(), 1u);  // the statistics run whatever came before
    EXPECT_EQ(m.sincronizou(), 0);
  }
}

}  // namespace
}  // namespace vozelo::sincronia
