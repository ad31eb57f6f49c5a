// The program restarts into the update it installed: the program (with a test page that asks the shell for
// the update, installs it and restarts) runs from a per-user installation in a temporary folder under the
// test session's X server; a stand-in update server on loopback (a free port) offers a newer version signed
// with a key made for this run. The new version is a stand-in built at version 999.0.0 that writes its
// version to a report: after the restart the same process runs it from the same path.
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apoio/arquivos.hpp"
#include "apoio/escuta_exclusiva.hpp"
#include "apoio/pasta_temporaria.hpp"

extern char** environ;

namespace vozelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using vozelo::teste::ler;

std::string aspas(const fs::path& p) { return "'" + p.string() + "'"; }

int rodar(const std::string& comando) {
  const int r = std::system(comando.c_str());
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

TEST(ReinicioDoPrograma, InstalaAVersaoNovaEReabreNela) {
  teste::PastaTemporaria raiz;
  const fs::path instalacao = raiz / "opt/vozelo";
  const fs::path programa = instalacao / "bin/vozelo";
  fs::create_directories(instalacao / "bin");
  fs::copy_file(VOZELO_PROGRAMA_COM_PAGINA, programa);
  std::ofstream(instalacao / ".vozelo-pacote") << "velho\n";

  fs::create_directories(raiz / "novo/vozelo/bin");
  fs::copy_file(VOZELO_ATUALIZAVEL_NOVO, raiz / "novo/vozelo/bin/vozelo");
  std::ofstream(raiz / "novo/vozelo/.vozelo-pacote") << "novo\n";
  ASSERT_EQ(rodar("tar --format=ustar -czf " + aspas(raiz / "pacote.tar.gz") + " -C " + aspas(raiz / "novo") + " vozelo"), 0);
  ASSERT_EQ(rodar(std::string(VOZELO_ASSINAR) + " chaves " + aspas(raiz / "secreta") + " " + aspas(raiz / "publica")), 0);

  httplib::Server servidor;
  std::string manifesto;
  const std::string pacote = ler(raiz / "pacote.tar.gz");
  servidor.Get("/latest.json", [&](const httplib::Request&, httplib::Response& r) { r.set_content(manifesto, "application/json"); });
  servidor.Get("/pacote.tar.gz", [&](const httplib::Request&, httplib::Response& r) { r.set_content(pacote, "application/gzip"); });
  servidor.set_socket_options(vozelo::teste::opcoes_de_escuta_exclusiva);
  const int porta = servidor.bind_to_any_port("127.0.0.1");
  ASSERT_GT(porta, 0);
  std::thread fio([&] { servidor.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(porta);
  ASSERT_EQ(rodar(std::string(VOZELO_ASSINAR) + " manifesto " + aspas(raiz / "secreta") +
                  " --versao 999.0.0 --notas 'Correções.' --url " + base + "/pacote.tar.gz --pacote " +
                  aspas(raiz / "pacote.tar.gz") + " --saida " + aspas(raiz / "latest.json")),
            0);
  manifesto = ler(raiz / "latest.json");

  std::vector<std::string> ambiente{"XDG_DATA_HOME=" + (raiz / "dados").string(),
                                    "VOZELO_ATUALIZACAO_ENDERECO=" + base + "/latest.json",
                                    "VOZELO_ATUALIZACAO_RESERVA=",
                                    "VOZELO_ATUALIZACAO_CHAVE=" + ler(raiz / "publica").substr(0, 64),
                                    "VOZELO_RELATORIO_DO_SUBSTITUTO=" + (raiz / "relatorio.txt").string()};
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    if (!v.starts_with("XDG_DATA_HOME=") && !v.starts_with("VOZELO_")) ambiente.emplace_back(v);
  }
  std::vector<char*> envp;
  for (auto& v : ambiente) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string caminho = programa.string();
  char* argv[] = {caminho.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, caminho.c_str(), nullptr, nullptr, argv, envp.data()), 0);

  // The limit only keeps a broken build from hanging the run.
  int status = 0;
  bool terminou = false;
  for (const auto limite = std::chrono::steady_clock::now() + 90s; !terminou && std::chrono::steady_clock::now() < limite;) {
    terminou = waitpid(pid, &status, WNOHANG) == pid;
    if (!terminou) std::this_thread::sleep_for(50ms);
  }
  if (!terminou) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  servidor.stop();
  fio.join();

  const std::string diario = ler(raiz / "dados/app.vozelo.desktop/vozelo.log");
  ASSERT_TRUE(terminou) << diario;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << diario;
  EXPECT_NE(diario.find("[pagina] oferecida 999.0.0"), std::string::npos) << diario;
  EXPECT_NE(diario.find("[atualizador] versão 999.0.0 instalada em " + instalacao.string()), std::string::npos) << diario;
  // The same process, restarted from its own path, is the new version now.
  EXPECT_EQ(ler(raiz / "relatorio.txt"), "versao 999.0.0\n") << diario;
  EXPECT_EQ(ler(programa), ler(VOZELO_ATUALIZAVEL_NOVO));
  EXPECT_EQ(ler(instalacao / ".vozelo-pacote"), "novo\n");
}

}  // namespace
}  // namespace vozelo
