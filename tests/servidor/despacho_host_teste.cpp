// The dispatch host against a stand-in on a free port of its own, handed to the host through the
// environment (test builds only): sign-up, confirmation and sign-in as the panel would make them, one
// request at a time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "base/json.hpp"
#include "nuvem/pedido.hpp"
#include "substituto.hpp"

extern char** environ;

namespace vozelo {
namespace {

class Host {
 public:
  Host(const std::filesystem::path& pasta, const std::string& endereco_base) {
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
    // The environment, with the addresses pointing at this test's stand-in.
    std::vector<std::string> ambiente;
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("VOZELO_ENDERECO_")) ambiente.emplace_back(*e);
    ambiente.push_back("VOZELO_ENDERECO_BASE=" + endereco_base);
    ambiente.push_back("VOZELO_ENDERECO_NOVIDADES=" + endereco_base + "/atualiza/novidades.json");
    std::vector<char*> envp;
    for (auto& e : ambiente) envp.push_back(e.data());
    envp.push_back(nullptr);
    ok_ = posix_spawn(&pid_, exe.c_str(), &a, nullptr, argv, envp.data()) == 0;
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
#ifndef VOZELO_ENDERECOS_DO_AMBIENTE
  GTEST_SKIP() << "esta construção não lê o endereço do backend do ambiente";
#endif
  teste::ServidorDeTeste servidor(0, nuvem::backend_da_construcao(nullptr).chave_publica);
  ASSERT_TRUE(servidor.rodando());

  teste::PastaTemporaria pasta;
  Host host(pasta / "dados", servidor.endereco());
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
