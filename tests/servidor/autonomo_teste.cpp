// The stand-in as its own program on a given port, as the end-to-end tests start it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "apoio/pasta_temporaria.hpp"
#include "conta/entrada.hpp"
#include "plataforma/linux/http_curl.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"
#include "substituto.hpp"

extern char** environ;

namespace vozelo {
namespace {

TEST(ServidorAutonomo, CadastroConfirmacaoEEntradaNaPortaDadaComDiarioNoErroPadrao) {
  int porta;
  {
    teste::ServidorDeTeste livre;  // a port that was free a moment ago
    porta = livre.porta();
  }
  teste::PastaTemporaria pasta;
  const std::string saida = (pasta / "stderr.txt").string();
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 2, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string exe = VOZELO_SERVIDOR_EXE, opcao = "--porta", valor = std::to_string(porta);
  std::string opcao_chave = "--chave", chave = "chave-do-teste";
  char* argv[] = {exe.data(), opcao.data(), valor.data(), opcao_chave.data(), chave.data(), nullptr};
  pid_t filho;
  ASSERT_EQ(posix_spawn(&filho, exe.c_str(), &acoes, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&acoes);

  auto cliente = plataforma::linux_::criar_cliente_http();
  const std::string base = "http://127.0.0.1:" + std::to_string(porta);
  // Ready once it answers; each try is bounded by the client's own limit, not by a sleep.
  bool pronto = false;
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pronto && std::chrono::steady_clock::now() < prazo) {
    pronto = cliente->enviar({"GET", base + "/__teste/diario", {}, "", {}, std::chrono::seconds(1)}).has_value();
    if (!pronto) std::this_thread::yield();
  }
  ASSERT_TRUE(pronto);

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
  auto confirmado = conta::conta_confirmar_email(c, "ze@exemplo.com", codigo->corpo);
  ASSERT_TRUE(confirmado) << confirmado.error();
  EXPECT_TRUE(confirmado->entrou);
  (void)conta::conta_sair(c);
  auto entrou = conta::conta_entrar_senha(c, "ze@exemplo.com", "12345678");
  ASSERT_TRUE(entrou) << entrou.error();
  EXPECT_TRUE(entrou->entrou);

  kill(filho, SIGTERM);
  int estado = 0;
  ASSERT_EQ(waitpid(filho, &estado, 0), filho);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  std::ifstream f(saida);
  const std::string diario{std::istreambuf_iterator<char>(f), {}};
  EXPECT_NE(diario.find("[servidor] POST /auth/v1/signup -> 200"), std::string::npos) << diario;
  EXPECT_NE(diario.find("[servidor] POST /auth/v1/verify -> 200"), std::string::npos);
  EXPECT_NE(diario.find("[servidor] POST /auth/v1/token?grant_type=password -> 200"), std::string::npos);
}

}  // namespace
}  // namespace vozelo
