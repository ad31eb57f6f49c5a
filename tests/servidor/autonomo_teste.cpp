// The stand-in as its own program, as scripts/rodar starts it, and the ports of the test servers.
#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "apoio/escuta_exclusiva.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "base/json.hpp"
#include "conta/cota_atual.hpp"
#include "conta/entrada.hpp"
#include "plataforma/linux/http_curl.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"
#include "substituto.hpp"

extern char** environ;

namespace vozelo {
namespace {

// Whether a second listener (as Debian's cpp-httplib makes them, SO_REUSEPORT and SO_REUSEADDR on) can bind
// this loopback port; the kernel would split the connections between the two.
bool outro_divide_a_porta(int porta) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int sim = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &sim, sizeof sim);
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(porta));
  const bool dividiu = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0;
  ::close(fd);
  return dividiu;
}

TEST(ServidorAutonomo, NenhumServidorDeTesteDivideASuaPorta) {
  teste::ServidorDeTeste substituto;
  ASSERT_TRUE(substituto.rodando());
  EXPECT_FALSE(outro_divide_a_porta(substituto.porta()));

  httplib::Server proprio;
  proprio.set_socket_options(teste::opcoes_de_escuta_exclusiva);
  const int porta = proprio.bind_to_any_port("127.0.0.1");
  ASSERT_GT(porta, 0);
  EXPECT_FALSE(outro_divide_a_porta(porta));
}

// The stand-in as its own program takes a free port itself and says which on its first line of output.
TEST(ServidorAutonomo, CadastroConfirmacaoEEntradaNaPortaQueEleMesmoEscolheu) {
  teste::PastaTemporaria pasta;
  const std::string saida = (pasta / "stderr.txt").string();
  int linha[2];
  ASSERT_EQ(pipe2(linha, O_CLOEXEC), 0);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, linha[1], 1);
  posix_spawn_file_actions_addopen(&acoes, 2, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string exe = VOZELO_SERVIDOR_EXE, opcao_chave = "--chave", chave = "chave-do-teste";
  char* argv[] = {exe.data(), opcao_chave.data(), chave.data(), nullptr};
  pid_t filho;
  ASSERT_EQ(posix_spawn(&filho, exe.c_str(), &acoes, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&acoes);
  // Ended on every way out of the test, a failed assertion included.
  const std::unique_ptr<pid_t, void (*)(pid_t*)> encerrar(&filho, [](pid_t* p) {
    if (*p > 0 && kill(*p, SIGTERM) == 0) waitpid(*p, nullptr, 0);
  });
  close(linha[1]);
  std::string primeira;
  for (char c; read(linha[0], &c, 1) == 1 && c != '\n';) primeira += c;
  close(linha[0]);
  constexpr std::string_view kAnuncio = "servidor autônomo em http://127.0.0.1:";
  ASSERT_TRUE(primeira.starts_with(kAnuncio)) << primeira;
  const int porta = std::atoi(primeira.c_str() + kAnuncio.size());
  ASSERT_GT(porta, 0) << primeira;
  EXPECT_FALSE(outro_divide_a_porta(porta));

  auto cliente = plataforma::linux_::criar_cliente_http();
  const std::string base = "http://127.0.0.1:" + std::to_string(porta);
  conta::Dependencias d;
  d.backend = {base, chave, cliente};
  d.pasta_de_dados = pasta / "dados";
  d.protecao = std::make_shared<plataforma::teste::ProtecaoDeTeste>();
  d.diario = [](std::string_view) {};
  conta::Conta c(std::move(d));
  auto pendente = conta::conta_cadastrar(c, "ze@exemplo.com", "12345678");
  ASSERT_TRUE(pendente && pendente->confirmar);
  auto codigo = cliente->enviar({"GET", base + "/__teste/codigo?email=ze@exemplo.com", {}, "", {}, std::chrono::seconds(2)});
  ASSERT_TRUE(codigo && codigo->status == 200);
  const std::string codigo_lido = *base::json::ler(codigo->corpo)->texto();
  auto confirmado = conta::conta_confirmar_email(c, "ze@exemplo.com", codigo_lido);
  ASSERT_TRUE(confirmado) << confirmado.error();
  EXPECT_TRUE(confirmado->entrou);
  (void)conta::conta_sair(c);
  auto entrou = conta::conta_entrar_senha(c, "ze@exemplo.com", "12345678");
  ASSERT_TRUE(entrou) << entrou.error();
  EXPECT_TRUE(entrou->entrou);

  const pid_t fim = std::exchange(filho, -1);
  ASSERT_EQ(kill(fim, SIGTERM), 0);
  int estado = 0;
  ASSERT_EQ(waitpid(fim, &estado, 0), fim);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  std::ifstream f(saida);
  const std::string diario{std::istreambuf_iterator<char>(f), {}};
  EXPECT_NE(diario.find("[servidor] POST /auth/v1/signup -> 200"), std::string::npos) << diario;
  EXPECT_NE(diario.find("[servidor] código enviado por e-mail para ze@exemplo.com: " + codigo_lido), std::string::npos);
  EXPECT_NE(diario.find("[servidor] POST /auth/v1/verify -> 200"), std::string::npos);
  EXPECT_NE(diario.find("[servidor] POST /auth/v1/token?grant_type=password -> 200"), std::string::npos);
}

// The demonstration keeps its accounts in a file beside the program's data: a stand-in started again over it
// (another port, as each start of the menu entry gets) still knows the account and the session the program
// kept, so the program is signed in as it looks, and a password sign-in works without signing up again.
TEST(ServidorAutonomo, UmSubstitutoNovoSobreOArquivoDasContasConheceAContaEASessao) {
  teste::PastaTemporaria pasta;
  const auto arquivo = pasta / "app.vozelo.desktop-demonstracao" / "contas.json";
  auto cliente = plataforma::linux_::criar_cliente_http();
  auto protecao = std::make_shared<plataforma::teste::ProtecaoDeTeste>();
  const auto conta_em = [&](const teste::ServidorDeTeste& s) {
    conta::Dependencias d;
    d.backend = {s.endereco(), s.chave(), cliente};
    d.pasta_de_dados = pasta / "dados";
    d.protecao = protecao;
    d.diario = [](std::string_view) {};
    return std::make_unique<conta::Conta>(std::move(d));
  };
  {
    teste::ServidorDeTeste primeiro;
    primeiro.modo_de_demonstracao(true);
    ASSERT_TRUE(primeiro.guardar_contas_em(arquivo));
    auto c = conta_em(primeiro);
    ASSERT_TRUE(conta::conta_cadastrar(*c, "ze@exemplo.com", "12345678"));
    const auto codigo = primeiro.ultimo_codigo("ze@exemplo.com");
    ASSERT_TRUE(codigo);
    auto confirmado = conta::conta_confirmar_email(*c, "ze@exemplo.com", *codigo);
    ASSERT_TRUE(confirmado && confirmado->entrou) << (confirmado ? "" : confirmado.error());
  }
  ASSERT_TRUE(std::filesystem::exists(arquivo));

  teste::ServidorDeTeste segundo;
  segundo.modo_de_demonstracao(true);
  ASSERT_TRUE(segundo.guardar_contas_em(arquivo));
  auto c = conta_em(segundo);
  c->carregar_do_arquivo();  // as the program's next start does
  ASSERT_TRUE(c->sessao());
  // The session the program kept still opens the account's quota (no "session expired").
  conta::atualizar_cota(*c);
  const auto cotas = segundo.pedidos_a("GET", "/functions/v1/transcrever");
  ASSERT_FALSE(cotas.empty());
  EXPECT_EQ(cotas.back().status, 200);
  (void)conta::conta_sair(*c);
  auto entrou = conta::conta_entrar_senha(*c, "ze@exemplo.com", "12345678");
  ASSERT_TRUE(entrou) << entrou.error();
  EXPECT_TRUE(entrou->entrou);
  EXPECT_TRUE(segundo.pedidos_a("POST", "/auth/v1/signup").empty());

  // A file that does not read is left as it is, and the stand-in starts without it.
  teste::PastaTemporaria outra;
  { std::ofstream(outra / "contas.json") << "{ não é json"; }
  teste::ServidorDeTeste terceiro;
  EXPECT_FALSE(terceiro.guardar_contas_em(outra / "contas.json"));
  std::ifstream f(outra / "contas.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "{ não é json");
}

}  // namespace
}  // namespace vozelo
