// No child of the program inherits a descriptor of ours: the files it opens are close-on-exec, and the
// clipboard keeper, which outlives the program, holds nothing of the data folder (an unmount of it, or a
// removable disk's eject, would wait on the keeper otherwise).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "base/disco.hpp"
#include "plataforma/conteudo_da_area.hpp"
#include "plataforma/linux/entrega_a_guarda.hpp"
#include "plataforma/linux/trava_da_instancia.hpp"

namespace vozelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Fecha {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Arquivo = std::unique_ptr<std::FILE, Fecha>;

// What each descriptor of a process points at, by number, but for those named in `fora`.
std::vector<std::pair<int, std::string>> descritores(pid_t pid, std::set<int> fora) {
  std::vector<std::pair<int, std::string>> lista;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", ec)) {
    const int n = std::stoi(e.path().filename().string());
    if (fora.contains(n)) continue;
    const auto alvo = fs::read_symlink(e.path(), ec);
    if (!ec) lista.emplace_back(n, alvo.string());
  }
  return lista;
}

// The children of this process started from `programa`.
std::vector<pid_t> filhos_de(const fs::path& programa) {
  std::vector<pid_t> pids;
  std::error_code ec;
  const auto alvo = fs::canonical(programa, ec);
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string nome = e.path().filename().string();
    if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec2;
    if (fs::read_symlink(e.path() / "exe", ec2) != alvo) continue;
    std::ifstream stat(e.path() / "stat");
    std::string linha;
    std::getline(stat, linha);
    const auto fim = linha.rfind(')');
    if (fim == std::string::npos) continue;
    char estado = 0;
    int pai = 0;
    if (std::sscanf(linha.c_str() + fim + 1, " %c %d", &estado, &pai) == 2 && pai == getpid())
      pids.push_back(std::stoi(nome));
  }
  return pids;
}

TEST(Descritores, OsArquivosQueOProgramaAbreNaoPassamAFilhos) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "vozelo.log", "");
  for (const char* modo : {"rb", "wb", "ab", "r+b"}) {
    SCOPED_TRACE(modo);
    Arquivo f(base::abrir_arquivo(pasta / "vozelo.log", modo));
    ASSERT_TRUE(f);
    EXPECT_NE(::fcntl(::fileno(f.get()), F_GETFD) & FD_CLOEXEC, 0);
  }
}

TEST(Descritores, AGuardaDaAreaNaoHerdaNadaDoPrograma) {
  teste::PastaTemporaria pasta;
  // The log, the instance's lock, and a descriptor a library might have opened inheritable.
  Arquivo diario(base::abrir_arquivo(pasta / "vozelo.log", "ab"));
  ASSERT_TRUE(diario);
  auto trava = plataforma::linux_::TravaDaInstancia::tomar(pasta.caminho());
  ASSERT_TRUE(trava && std::holds_alternative<plataforma::linux_::TravaDaInstancia>(*trava));
  const int solto = ::open((pasta / "de_uma_biblioteca").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(solto, 0);
  std::set<std::string> nossos;
  for (const auto& [n, alvo] : descritores(getpid(), {0, 1, 2})) nossos.insert(alvo);

  const auto entregue = plataforma::linux::entregar_a_guarda(
      VOZELO_GUARDA_DA_AREA, plataforma::serializar(plataforma::conteudo_de_texto("guardado")), 20s);
  ::close(solto);
  ASSERT_TRUE(entregue) << entregue.error();
  const auto guardas = filhos_de(VOZELO_GUARDA_DA_AREA);
  ASSERT_EQ(guardas.size(), 1u);
  // Its own: the pipes it was handed (it closes them as it is done with them, and its display connection may
  // take their numbers), and the error output it shares with the program.
  const auto deles = descritores(guardas[0], {2});
  for (const auto& [n, alvo] : deles) {
    EXPECT_FALSE(alvo.starts_with(pasta.caminho().string())) << n << " " << alvo;
    EXPECT_FALSE(nossos.contains(alvo)) << n << " " << alvo;  // a socket or pipe of ours
  }
  ::kill(guardas[0], SIGTERM);
  ::waitpid(guardas[0], nullptr, 0);
}

}  // namespace
}  // namespace vozelo
