// The dispatch host (`vozelo-despacho`) on a data folder, started by its PID with its standard streams on
// pipes: one request per line, one reply line back (event lines skipped). Given a backend address, the host
// gets it through the environment (test builds read it there) in place of any the test's own environment has.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"

extern char** environ;

namespace vozelo::teste {

class HostDeDespacho {
 public:
  HostDeDespacho(const std::string& programa, const std::filesystem::path& pasta,
                 const std::optional<std::string>& endereco_base = std::nullopt) {
    int entrada[2], saida[2];
    if (pipe2(entrada, O_CLOEXEC) != 0 || pipe2(saida, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    posix_spawn_file_actions_adddup2(&a, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&a, saida[1], 1);
    posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
    std::string exe = programa, p = pasta.string();
    char* argv[] = {exe.data(), p.data(), nullptr};
    std::vector<std::string> ambiente;
    for (char** e = environ; *e; ++e)
      if (!endereco_base || !std::string_view(*e).starts_with("VOZELO_ENDERECO_")) ambiente.emplace_back(*e);
    if (endereco_base) {
      ambiente.push_back("VOZELO_ENDERECO_BASE=" + *endereco_base);
      ambiente.push_back("VOZELO_ENDERECO_NOVIDADES=" + *endereco_base + "/atualiza/novidades.json");
    }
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
  ~HostDeDespacho() {
    if (escrita_) std::fclose(escrita_);
    if (ok_) waitpid(pid_, nullptr, 0);
    if (leitura_) std::fclose(leitura_);
  }
  HostDeDespacho(const HostDeDespacho&) = delete;
  HostDeDespacho& operator=(const HostDeDespacho&) = delete;

  bool ok() const { return ok_ && escrita_ && leitura_; }

  // Sends one request and returns its reply line; "<fim>" when the host ended first.
  std::string pedir(const std::string& cmd, const std::string& args) {
    std::fputs(("{\"cmd\":" + base::json::literal(cmd) + ",\"args\":" + args + "}\n").c_str(), escrita_);
    std::fflush(escrita_);
    std::string s;
    char linha[1 << 16];
    while (std::fgets(linha, sizeof linha, leitura_)) {
      s += linha;
      if (s.back() != '\n') continue;  // a reply longer than the buffer
      s.pop_back();
      if (!s.starts_with("{\"evento\"")) return s;
      s.clear();
    }
    return "<fim>";
  }

 private:
  pid_t pid_ = 0;
  bool ok_ = false;
  std::FILE* escrita_ = nullptr;
  std::FILE* leitura_ = nullptr;
};

}  // namespace vozelo::teste
