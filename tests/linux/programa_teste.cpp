// The real program under the test session's X server: it starts, logs its start line, the built-in panel
// page mounts, and a second launch hands over to the first and ends with status 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "apoio/arquivos.hpp"
#include "apoio/pasta_temporaria.hpp"

extern char** environ;

namespace vozelo {
namespace {

using namespace std::chrono_literals;

using vozelo::teste::ler;

std::size_t contar(const std::string& texto, const std::string& trecho) {
  std::size_t n = 0;
  for (auto i = texto.find(trecho); i != std::string::npos; i = texto.find(trecho, i + 1)) ++n;
  return n;
}

// Waits for a process start-up to reach a state; the limit only keeps a broken build from hanging the run.
bool aguardar(const std::function<bool()>& condicao) {
  const auto limite = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < limite) {
    if (condicao()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condicao();
}

class Programa {
 public:
  // Starts the program with its data under `dados` (the rest of the environment is the session's).
  explicit Programa(const std::filesystem::path& dados) {
    std::vector<std::string> ambiente{"XDG_DATA_HOME=" + dados.string()};
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("XDG_DATA_HOME=")) ambiente.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& v : ambiente) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(VOZELO_PROGRAMA), nullptr};
    if (posix_spawn(&pid_, VOZELO_PROGRAMA, nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
  }
  ~Programa() {
    if (pid_ > 0 && !terminou_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Waits for the process to end; its exit status, -1 when it did not exit normally.
  int esperar() {
    int status = 0;
    waitpid(pid_, &status, 0);
    terminou_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  bool terminou_ = false;
};

TEST(Programa, IniciaMontaOPainelEUmaSegundaAberturaEntrega) {
  teste::PastaTemporaria raiz;
  const auto diario = raiz / "app.vozelo.desktop" / "vozelo.log";
  Programa primeiro(raiz.caminho());
  ASSERT_GT(primeiro.pid(), 0);
  const std::string inicio = fmt::format("[app] iniciou, build dev, pid {}\n", primeiro.pid());
  ASSERT_TRUE(aguardar([&] {
    const std::string d = ler(diario);
    return d.find(inicio) != std::string::npos && d.find("[tela] o front montou em ") != std::string::npos;
  })) << ler(diario);

  Programa segundo(raiz.caminho());
  ASSERT_GT(segundo.pid(), 0);
  EXPECT_EQ(segundo.esperar(), 0);
  // The first instance is still the only one, with one start line, and still running.
  EXPECT_EQ(contar(ler(diario), "[app] iniciou"), 1u) << ler(diario);
  EXPECT_EQ(waitpid(primeiro.pid(), nullptr, WNOHANG), 0);
}

}  // namespace
}  // namespace vozelo
