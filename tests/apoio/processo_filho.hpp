// A process the test starts and ends itself, by its PID: started with posix_spawnp (its standard output kept,
// or its chatter silenced, on request), ended with SIGTERM and waited for when the object goes,
// unless it already ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vozelo::teste {

class ProcessoFilho {
 public:
  explicit ProcessoFilho(std::vector<std::string> argv, bool guardar_saida = false, bool calar = false) {
    int saida[2] = {-1, -1};
    if (guardar_saida && pipe2(saida, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    if (guardar_saida) posix_spawn_file_actions_adddup2(&a, saida[1], 1);
    if (calar) {
      if (!guardar_saida) posix_spawn_file_actions_addopen(&a, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> args;
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &a, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&a);
    if (guardar_saida) {
      close(saida[1]);
      saida_ = saida[0];
    }
  }
  ~ProcessoFilho() {
    encerrar();
    if (saida_ >= 0) close(saida_);
  }
  ProcessoFilho(const ProcessoFilho&) = delete;
  ProcessoFilho& operator=(const ProcessoFilho&) = delete;

  pid_t pid() const { return pid_; }
  bool iniciou() const { return pid_ > 0; }

  void encerrar() {
    if (pid_ > 0 && !terminou_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      terminou_ = true;
    }
  }
  // Waits for the end; the exit status, -1 when it did not exit normally.
  int esperar() {
    int status = 0;
    if (pid_ <= 0 || terminou_) return -1;
    waitpid(pid_, &status, 0);
    terminou_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Waits at most `limite` for the end: the exit status (-1 when it did not exit normally), or nothing when
  // it still runs.
  std::optional<int> esperar_ate(std::chrono::milliseconds limite) {
    if (pid_ <= 0 || terminou_) return -1;
    const auto prazo = std::chrono::steady_clock::now() + limite;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        terminou_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
      }
      if (std::chrono::steady_clock::now() >= prazo) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Without waiting: the exit status once it has ended (-1 when it did not exit normally), nothing before.
  std::optional<int> ja_terminou() {
    if (pid_ <= 0) return -1;
    if (terminou_) return status_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    terminou_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }
  // One line of the standard output, without its line feed (needs `guardar_saida`).
  std::string ler_linha() {
    std::string s;
    char c;
    while (saida_ >= 0 && read(saida_, &c, 1) == 1 && c != '\n') s += c;
    return s;
  }
  // Everything written on the standard output until it closed (needs `guardar_saida`).
  std::string ler_saida() {
    std::string s;
    char buf[4096];
    ssize_t n;
    while (saida_ >= 0 && (n = read(saida_, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
  }

 private:
  pid_t pid_ = -1;
  int saida_ = -1;
  bool terminou_ = false;
  int status_ = -1;
};

// The standard output of a shell command, its last line feed removed.
inline std::string saida_de_comando(const std::string& comando) {
  ProcessoFilho p({"sh", "-c", comando}, true);
  std::string s = p.ler_saida();
  p.esperar();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Polls a condition of another process's start-up; the limit only keeps a broken run from hanging.
inline bool aguardar_ate(const std::function<bool()>& condicao,
                         std::chrono::milliseconds limite = std::chrono::seconds(20)) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (std::chrono::steady_clock::now() < fim) {
    if (condicao()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condicao();
}

}  // namespace vozelo::teste
