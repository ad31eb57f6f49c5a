// The updater's decisions over the in-memory system half and a scripted HTTP client: what it offers, what it
// refuses (with its log line), and that an install waits for the end of a dictation.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "atualizacao/atualizador.hpp"
#include "atualizacao/versao.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "plataforma/teste/atualizacao_de_teste.hpp"
#include "plataforma/teste/http_de_teste.hpp"

namespace vozelo::atualizacao {
namespace {

using namespace std::chrono_literals;
using plataforma::teste::SistemaDeAtualizacaoDeTeste;

constexpr const char* kPrincipal = "https://site.invalid/atualiza/latest.json";
constexpr const char* kReserva = "https://reserva.invalid/atualiza/latest.json";
// The manifests made by publicar all point here, which is what lets pedidos_do_pacote tell whether
// a download was tried.
constexpr const char* kPacote = "https://site.invalid/pacote.tar.gz";

// An Atualizador wired to in-memory parts. Tests fill rotas through publicar and servir_pacote,
// run the updater, then look at its outcome, the captured log lines, the requests made and what
// sistema installed. Time moves only when a test advances tarefas.
struct Mundo {
  std::shared_ptr<plataforma::teste::ClienteHttpDeTeste> http =
      std::make_shared<plataforma::teste::ClienteHttpDeTeste>();
  std::shared_ptr<SistemaDeAtualizacaoDeTeste> sistema = std::make_shared<SistemaDeAtualizacaoDeTeste>();
  plataforma::teste::AgendadorManual tarefas;
  std::atomic<bool> ditando{false};
  std::vector<std::uint8_t> chave = std::vector<std::uint8_t>(32, 7);
  // Guards rotas and linhas. The HTTP and log callbacks lock it too and it is not recursive, so a
  // helper must not call the updater while holding it.
  std::mutex m;
  std::map<std::string, plataforma::RespostaHttp> rotas;
  std::vector<std::string> linhas;
  std::shared_ptr<Atualizador> atualizador;

  explicit Mundo(std::string versao_atual = "0.1.63") {
    http->responder_com(
        [this](const plataforma::PedidoHttp& p) -> std::expected<plataforma::RespostaHttp, plataforma::FalhaHttp> {
          std::lock_guard t(m);
          auto it = rotas.find(p.url);
          // An address with no route behaves like an unreachable server, so a test that publishes
          // only at kPrincipal leaves the reserve down.
          if (it == rotas.end()) return std::unexpected(plataforma::FalhaHttp{"Couldn't connect to server", false});
          return it->second;
        });
    ConfiguracaoDoAtualizador c;
    // The order matters: the primary address is tried first and the reserve serves when the
    // primary gives no acceptable manifest.
    c.enderecos = {kPrincipal, kReserva};
    c.chave_publica = escrever_hex(chave);
    c.versao_atual = std::move(versao_atual);
    // Small on purpose, so that a package of 1001 bytes is already over the limit.
    c.maior_pacote = 1000;
    // The gate asks ditando again every 500 ms of manual time; the dictation test depends on this
    // interval.
    auto portao = std::make_shared<PortaoDoDitado>([this] { return ditando.load(); }, tarefas, 500ms);
    atualizador = std::make_shared<Atualizador>(c, http, sistema, portao, [this](std::string_view l) {
      std::lock_guard t(m);
      linhas.emplace_back(l);
    });
  }

  // Publishes a manifest for `pacote` at `endereco`, signed with `chave_de_assinatura` (the release key when empty).
  Manifesto publicar(std::string versao, std::string pacote, std::string endereco = kPrincipal,
                     std::vector<std::uint8_t> chave_de_assinatura = {}) {
    // Size and digest are taken from the real package, and before it is moved into rotas below, so
    // a manifest from here matches its package until servir_pacote changes the body.
    Manifesto mf{std::move(versao), "Correções.", kPacote, pacote.size(),
                 escrever_hex(SistemaDeAtualizacaoDeTeste::resumo(pacote))};
    // The signature covers this exact string, and the same string goes into the signed envelope.
    // Writing the manifest a second time for either use could break the match.
    const std::string texto = escrever_manifesto(mf);
    const auto assinatura =
        SistemaDeAtualizacaoDeTeste::assinar(texto, chave_de_assinatura.empty() ? chave : chave_de_assinatura);
    std::lock_guard t(m);
    rotas[endereco] = {200, {}, escrever_manifesto_assinado({texto, escrever_hex(assinatura)})};
    rotas[kPacote] = {200, {}, std::move(pacote)};
    return mf;
  }
  // Changes the body only. The signed manifest still announces the earlier size and digest, which
  // is how the mismatch cases are made.
  void servir_pacote(std::string corpo) {
    std::lock_guard t(m);
    rotas[kPacote] = {200, {}, std::move(corpo)};
  }
  bool no_log(std::string_view trecho) {
    std::lock_guard t(m);
    for (const auto& l : linhas)
      if (l.find(trecho) != std::string::npos) return true;
    return false;
  }
  std::size_t pedidos_do_pacote() const {
    std::size_t n = 0;
    for (const auto& p : http->pedidos()) n += p.url == kPacote;
    return n;
  }
  // Runs an install to its end (the gate's waits included) and gives its outcome.
  std::optional<std::expected<void, std::string>> instalar(std::string versao) {
    // The outer optional is empty until the callback runs and the inner value tells success from
    // failure, hence the checks of the form "fim && !*fim". The callback writes to this local, so
    // use the helper only where the install settles before baixar_e_instalar returns.
    std::optional<std::expected<void, std::string>> fim;
    atualizador->baixar_e_instalar(versao, {}, [&](std::expected<void, std::string> r) { fim = std::move(r); });
    return fim;
  }
};

TEST(Versao, LeTresNumerosEComparaNumeroANumero) {
  // As text "0.1.9" would sort after "0.1.10"; compared number by number, 9 is below 10.
  EXPECT_LT(*ler_versao("0.1.9"), *ler_versao("0.1.10"));
  EXPECT_LT(*ler_versao("0.9.99"), *ler_versao("1.0.0"));
  EXPECT_EQ(*ler_versao("0.1.63"), *ler_versao("0.1.63"));
  // Nothing is trimmed or ignored: a prefix, a suffix, a space, a missing part or a ten-digit
  // number makes the whole version unreadable.
  for (const char* ruim :
       {"", "1.2", "1.2.3.4", "v1.2.3", "1.2.3-beta", "1..3", "1.2.x", " 1.2.3", "1.2.3 ", "1234567890.0.0"})
    EXPECT_FALSE(ler_versao(ruim)) << ruim;
}

TEST(Manifesto, TodosOsCamposSaoExigidos) {
  const Manifesto bom{"0.2.0", "n", kPacote, 10, std::string(64, 'a')};
  EXPECT_TRUE(ler_manifesto(escrever_manifesto(bom)));
  // Each row breaks one rule, in order: digest missing, digest too short, a file address, a
  // two-part version, a size of zero and a repeated key.
  const std::vector<std::string> ruins = {
      R"({"versao":"0.2.0","notas":"n","url":"https://x/p","tamanho":10})",
      R"({"versao":"0.2.0","notas":"n","url":"https://x/p","tamanho":10,"sha256":"abc"})",
      R"({"versao":"0.2.0","notas":"n","url":"file:///etc/passwd","tamanho":10,"sha256":")" + std::string(64, 'a') +
          "\"}",
      R"({"versao":"0.2","notas":"n","url":"https://x/p","tamanho":10,"sha256":")" + std::string(64, 'a') + "\"}",
      R"({"versao":"0.2.0","notas":"n","url":"https://x/p","tamanho":0,"sha256":")" + std::string(64, 'a') + "\"}",
      R"({"versao":"0.2.0","versao":"0.3.0","notas":"n","url":"https://x/p","tamanho":1,"sha256":")" +
          std::string(64, 'a') + "\"}",
  };
  for (const auto& r : ruins) EXPECT_FALSE(ler_manifesto(r)) << r;
}

TEST(Atualizador, OfereceSoUmaVersaoMaisNova) {
  Mundo w;
  w.publicar("0.1.64", "pacote");
  auto v = w.atualizador->verificar();
  // The outer value says whether the check worked and the inner one whether there is something to
  // offer. An equal or older version is therefore a successful check with an empty offer, not an
  // error.
  ASSERT_TRUE(v && *v);
  EXPECT_EQ((*v)->versao, "0.1.64");
  EXPECT_EQ((*v)->notas, "Correções.");
  EXPECT_FALSE((*v)->pelo_sistema);

  w.publicar("0.1.63", "pacote");
  v = w.atualizador->verificar();
  ASSERT_TRUE(v);
  EXPECT_FALSE(*v);

  w.publicar("0.1.9", "pacote");
  v = w.atualizador->verificar();
  ASSERT_TRUE(v);
  EXPECT_FALSE(*v);
  // An older version is also logged, since a validly signed but old manifest must not lead to a
  // downgrade.
  EXPECT_TRUE(w.no_log("recusei a versão 0.1.9: é mais velha que a 0.1.63"));
  // Nothing pending is left to install either.
  auto fim = w.instalar("0.1.9");
  ASSERT_TRUE(fim && !*fim);
  EXPECT_TRUE(w.sistema->instalados().empty());
}

TEST(Atualizador, ManifestoAssinadoComOutraChaveEhRecusadoEOSegundoEnderecoServe) {
  Mundo w;
  // The manifest is well formed and newer, so only the signing key can cause the refusal. The
  // reserve has no route yet, which leaves no usable address and makes the check an error.
  w.publicar("0.2.0", "pacote", kPrincipal, std::vector<std::uint8_t>(32, 9));
  auto v = w.atualizador->verificar();
  ASSERT_FALSE(v);
  EXPECT_TRUE(w.no_log("a assinatura do manifesto em https://site.invalid/atualiza/latest.json não confere"));
  EXPECT_TRUE(w.no_log("não consegui ler o manifesto em https://reserva.invalid/atualiza/latest.json"));
  auto fim = w.instalar("0.2.0");
  ASSERT_TRUE(fim && !*fim);
  // The package must not be requested on the word of a manifest whose signature failed.
  EXPECT_EQ(w.pedidos_do_pacote(), 0u);

  // The primary still serves the wrongly signed manifest, so this offer shows that a bad signature
  // there does not stop the reserve from being tried.
  w.publicar("0.2.0", "pacote", kReserva);
  v = w.atualizador->verificar();
  ASSERT_TRUE(v && *v);
  EXPECT_EQ((*v)->versao, "0.2.0");
}

TEST(Atualizador, PacoteQueNaoConfereNuncaEhInstalado) {
  struct Caso {
    const char* nome;
    std::string servido;  // what the package address serves for a manifest of "pacote-certo"
    const char* log;
  };
  // "pacote-certo" has 12 bytes. The first body also has 12, so only the digest can catch it; the
  // second has 6 and fails on size; the third has 19 and is stopped during the download.
  const std::vector<Caso> casos = {
      {"outro conteúdo, mesmo tamanho", "pacote-cerTo", "o resumo SHA-256 do pacote não confere com o manifesto"},
      {"truncado", "pacote", "o pacote veio incompleto (6 de 12 bytes)"},
      {"maior que o anunciado", "pacote-certo-e-mais", "o download falhou: a resposta passou do tamanho esperado"},
  };
  for (const auto& c : casos) {
    Mundo w;
    w.publicar("0.2.0", "pacote-certo");
    w.servir_pacote(c.servido);
    // There is no verificar beforehand: baixar_e_instalar fetches and checks the manifest itself
    // when nothing is pending.
    auto fim = w.instalar("0.2.0");
    ASSERT_TRUE(fim) << c.nome;
    EXPECT_FALSE(*fim) << c.nome;
    EXPECT_TRUE(w.no_log(c.log)) << c.nome;
    EXPECT_TRUE(w.sistema->instalados().empty()) << c.nome;
  }
}

TEST(Atualizador, PacoteAnunciadoAcimaDoLimiteNemEhBaixado) {
  Mundo w;
  // The manifest is honest and correctly signed, yet 1001 is above the limit of 1000. The
  // announced size alone must stop it, before any request for the package.
  w.publicar("0.2.0", std::string(1001, 'x'));
  auto fim = w.instalar("0.2.0");
  ASSERT_TRUE(fim && !*fim);
  EXPECT_EQ(fim->error(), "o pacote anunciado é grande demais");
  EXPECT_TRUE(w.no_log("anuncia 1001 bytes, acima do limite de 1000; recusado"));
  EXPECT_EQ(w.pedidos_do_pacote(), 0u);
}

TEST(Atualizador, InstalacaoDoSistemaNaoEhTocada) {
  for (const auto& [do_pacote, gravavel] : {std::pair{true, false}, std::pair{false, true}}) {
    Mundo w;
    w.sistema->definir_instalacao({"/usr", "/usr/bin/vozelo", do_pacote, gravavel});
    w.publicar("0.2.0", "pacote");
    auto v = w.atualizador->verificar();
    ASSERT_TRUE(v && *v);
    // The user is still told that a newer version exists, but the offer is marked so that the
    // install is left to the system. Trying anyway must fail with the fixed text and without a
    // download.
    EXPECT_TRUE((*v)->pelo_sistema);
    EXPECT_TRUE(w.no_log("a versão 0.2.0 existe, mas esta instalação (/usr) é atualizada pelo sistema"));
    auto fim = w.instalar("0.2.0");
    ASSERT_TRUE(fim && !*fim);
    EXPECT_EQ(fim->error(), kTextoPeloSistema);
    EXPECT_EQ(w.pedidos_do_pacote(), 0u);
  }
}

TEST(Atualizador, InstalaSoDepoisQueODitadoTermina) {
  Mundo w;
  w.publicar("0.2.0", "pacote");
  // Set before the install is requested, so the gate is closed from the start.
  w.ditando = true;
  std::optional<std::expected<void, std::string>> fim;
  w.atualizador->baixar_e_instalar("0.2.0", {}, [&](std::expected<void, std::string> r) { fim = std::move(r); });
  EXPECT_EQ(w.pedidos_do_pacote(), 1u);  // downloaded and verified meanwhile
  // Ten of the gate's 500 ms waits go by with the dictation still on, and the verified package
  // must stay uninstalled.
  w.tarefas.avancar(5s);
  EXPECT_FALSE(fim);
  EXPECT_TRUE(w.sistema->instalados().empty());
  // A second request meanwhile does not start a second install.
  auto outro = w.instalar("0.2.0");
  ASSERT_TRUE(outro && !*outro);
  EXPECT_EQ(outro->error(), "uma atualização já está em andamento");

  w.ditando = false;
  // Clearing the flag installs nothing by itself; the gate notices at its next look, one interval
  // later.
  w.tarefas.avancar(500ms);
  ASSERT_TRUE(fim && *fim);
  EXPECT_EQ(w.sistema->instalados(), std::vector<std::string>{"pacote"});
  EXPECT_TRUE(w.no_log("versão 0.2.0 instalada em /home/u/.local/opt/vozelo"));
  // Installed and waiting for the restart: the same version is not offered again.
  auto v = w.atualizador->verificar();
  ASSERT_TRUE(v);
  EXPECT_FALSE(*v);
}

TEST(Atualizador, FalhaDaInstalacaoEhRelatadaEPermiteTentarDeNovo) {
  Mundo w;
  w.publicar("0.2.0", "pacote");
  w.sistema->falhar_com("o pacote tem um caminho não permitido: ../x");
  auto fim = w.instalar("0.2.0");
  ASSERT_TRUE(fim && !*fim);
  EXPECT_TRUE(
      w.no_log("a instalação da versão 0.2.0 falhou: o pacote tem um caminho não permitido: ../x; a versão atual "
               "continua instalada"));
  // Clears the scripted failure. The retry succeeds only if the failed attempt also released the
  // in-progress state; otherwise it would be refused as already running.
  w.sistema->falhar_com(std::nullopt);
  fim = w.instalar("0.2.0");
  ASSERT_TRUE(fim && *fim);
}

TEST(Atualizador, SemChaveNaBuildNadaEhOferecido) {
  Mundo w;
  ConfiguracaoDoAtualizador c = w.atualizador->configuracao();
  // The same configuration, HTTP client and system as w, with just the key removed, so the missing
  // key alone explains the result.
  c.chave_publica = "";
  auto sem_chave = std::make_shared<Atualizador>(c, w.http, w.sistema,
                                                 std::make_shared<PortaoDoDitado>([] { return false; }, w.tarefas),
                                                 [&](std::string_view l) { w.linhas.emplace_back(l); });
  // A newer version is on offer, so the empty answer cannot come from having nothing to find.
  w.publicar("0.2.0", "pacote");
  auto v = sem_chave->verificar();
  ASSERT_TRUE(v);
  EXPECT_FALSE(*v);
  // Without a key no manifest could be verified, so the check ends before any request is made.
  EXPECT_TRUE(w.http->pedidos().empty());
  EXPECT_TRUE(w.no_log("esta build não tem chave de assinatura"));
}

}  // namespace
}  // namespace vozelo::atualizacao
