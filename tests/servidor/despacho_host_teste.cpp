// The dispatch host against the stand-in on the port of the build's backend address: sign-up,
// confirmation and sign-in as the panel would make them, one request at a time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "apoio/pasta_temporaria.hpp"
#include "base/json.hpp"
#include "nuvem/pedido.hpp"
#include "substituto.hpp"

extern char** environ;

namespace vozelo {
namespace {

class Host {
 public:
  explicit Host(const std::filesystem::path& pasta) {
    int entrada[2], saida[2];
    if (pipe(entrada) != 0 || pipe(saida) != 0) return;
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    posix_spawn_file_actions_adddup2(&a, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&a, saida[1], 1);
    posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&a, entrada[1]);
    posix_spawn_file_actions_addclose(&a, saida[0]);
    std::string exe = VOZELO_DESPACHO_EXE, p = pasta.string();
    char* argv[] = {exe.data(), p.data(), nullptr};
    ok_ = posix_spawn(&pid_, exe.c_str(), &a, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&a);
    close(entrada[0]);
    close(saida[1]);
    escrita_ = fdopen(entrada[1], "w");
    leitura_ = fdopen(saida[0], "r");
  }
  ~Host() {
    if (escrita_) std::fclose(escrita_);
    if (ok_) waitpid(pid_, nullptr, 0);
    if (leitura_) std::fclose(leitura_);
  }
  bool ok() const { return ok_ && escrita_ && leitura_; }

  // Sends one request and returns its reply line, skipping event lines.
  std::string pedir(const std::string& cmd, const std::string& args) {
    std::fputs(("{\"cmd\":" + base::json::literal(cmd) + ",\"args\":" + args + "}\n").c_str(), escrita_);
    std::fflush(escrita_);
    char linha[65536];
    while (std::fgets(linha, sizeof linha, leitura_)) {
      std::string s(linha);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      if (!s.starts_with("{\"evento\"")) return s;
    }
    return "<fim>";
  }

 private:
  pid_t pid_ = 0;
  bool ok_ = false;
  std::FILE* escrita_ = nullptr;
  std::FILE* leitura_ = nullptr;
};

TEST(HostDeDespacho, CadastroConfirmacaoEEntradaContraOSubstituto) {
  const std::string base = nuvem::backend_da_construcao(nullptr).endereco_base;
  const auto dois_pontos = base.rfind(':');
  if (!base.starts_with("http://127.0.0.1:") || dois_pontos == std::string::npos)
    GTEST_SKIP() << "o endereço do backend desta construção não é o substituto local: " << base;
  teste::ServidorDeTeste servidor(std::stoi(base.substr(dois_pontos + 1)), nuvem::backend_da_construcao(nullptr).chave_publica);
  if (!servidor.rodando()) GTEST_SKIP() << "a porta de " << base << " está ocupada";

  teste::PastaTemporaria pasta;
  Host host(pasta / "dados");
  ASSERT_TRUE(host.ok());
  EXPECT_EQ(host.pedir("conta_cadastrar", R"({"email":"ze@exemplo.com","senha":"12345678"})"),
            R"({"ok":{"entrou":false,"email":"ze@exemplo.com","cota":null,"confirmar":true}})");
  const auto codigo = servidor.ultimo_codigo("ze@exemplo.com");
  ASSERT_TRUE(codigo);
  const std::string confirmado = host.pedir("conta_confirmar_email", R"({"email":"ze@exemplo.com","codigo":")" + *codigo + R"("})");
  EXPECT_TRUE(confirmado.starts_with(R"({"ok":{"entrou":true,"email":"ze@exemplo.com","cota":{)")) << confirmado;
  EXPECT_EQ(host.pedir("conta_sair", "{}"), R"({"ok":{"entrou":false,"email":"","cota":null,"confirmar":false}})");
  const std::string entrou = host.pedir("conta_entrar_senha", R"({"email":"ze@exemplo.com","senha":"12345678"})");
  EXPECT_TRUE(entrou.starts_with(R"({"ok":{"entrou":true)")) << entrou;
  EXPECT_EQ(servidor.pedidos_a("POST", "/auth/v1/token?grant_type=password").size(), 1u);
}

}  // namespace
}  // namespace vozelo
