// The test's side of the program with probed pages (`vozelo-sondado`): starts it by its PID with its
// standard streams on pipes and VOZELO_SONDA naming the probe script, reads each "sonda" call of its pages on
// a thread of its own, and answers them. A call for a picture ({"passo":"foto","nome":N}) is answered there
// at once, with the calling window captured from the X server as artefatos/paginas_reais/N.png in the build
// folder; every other call waits in a queue for the test, which answers it when it has done its part. The
// pages' scripts tell the end of their scenario with "fim" and a failure with "falhou" (and its "erro").
//
// Threads: the queue and the answers may be used from any thread; the pictures are taken on the reader.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apoio/arquivos.hpp"
#include "base/json.hpp"

extern char** environ;

namespace vozelo::teste {

// One call of a page's probe.
struct ChamadaDaSonda {
  std::uint64_t id = 0;
  std::string rotulo;        // the calling window's label ("main", "barra", "notepad")
  unsigned long janela = 0;  // its X id
  std::string passo;         // args.passo
  base::json::Valor args;    // what the page passed, `passo` included
  const std::string* texto(std::string_view chave) const {
    const base::json::Valor* v = args.membro(chave);
    return v ? v->texto() : nullptr;
  }
};

class ProgramaSondado {
 public:
  ProgramaSondado(const std::string& programa, const std::filesystem::path& sonda) {
    int entrada[2], saida[2];
    if (pipe2(entrada, O_CLOEXEC) != 0 || pipe2(saida, O_CLOEXEC) != 0) return;
    setenv("VOZELO_SONDA", sonda.c_str(), 1);
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    posix_spawn_file_actions_adddup2(&a, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&a, saida[1], 1);
    posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
    std::string exe = programa;
    char* argv[] = {exe.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), &a, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&a);
    close(entrada[0]);
    close(saida[1]);
    escrita_ = entrada[1];
    leitor_ = std::thread([this, fd = saida[0]] { ler_chamadas(fd); });
  }
  ~ProgramaSondado() {
    encerrar();
    if (leitor_.joinable()) leitor_.join();
  }
  ProgramaSondado(const ProgramaSondado&) = delete;
  ProgramaSondado& operator=(const ProgramaSondado&) = delete;

  bool iniciou() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void encerrar() {
    {
      std::lock_guard trava(escrita_mutex_);
      if (escrita_ >= 0) close(escrita_);
      escrita_ = -1;
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  // The program's exit code once it ended by itself within `limite`; none while it still runs.
  std::optional<int> saiu(std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (pid_ > 0) {
      int estado = 0;
      if (waitpid(pid_, &estado, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
      }
      if (std::chrono::steady_clock::now() > fim) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  // The next call that is not a picture, within `limite`; none when there was none in time.
  std::optional<ChamadaDaSonda> proxima(std::chrono::milliseconds limite = std::chrono::seconds(60)) {
    std::unique_lock trava(mutex_);
    if (!mudou_.wait_for(trava, limite, [&] { return !fila_.empty() || fim_; })) return std::nullopt;
    if (fila_.empty()) return std::nullopt;
    ChamadaDaSonda c = std::move(fila_.front());
    fila_.pop_front();
    return c;
  }

  // Waits for the call `passo` and returns it unanswered; a "falhou" or another step on the way fails the
  // test (and returns none).
  std::optional<ChamadaDaSonda> esperar(std::string_view passo,
                                        std::chrono::milliseconds limite = std::chrono::seconds(60)) {
    auto c = proxima(limite);
    if (!c) {
      ADD_FAILURE() << "a página não chegou a \"" << passo << "\"";
      return std::nullopt;
    }
    if (c->passo != passo) {
      const std::string* erro = c->texto("erro");
      ADD_FAILURE() << "esperava \"" << passo << "\", veio \"" << c->passo << "\" (" << c->rotulo << ") "
                    << (erro ? *erro : base::json::compacto(c->args));
      responder(c->id);
      return std::nullopt;
    }
    return c;
  }

  void responder(std::uint64_t id, const std::string& json = "null") {
    std::lock_guard trava(escrita_mutex_);
    const std::string linha = std::to_string(id) + " " + json + "\n";
    if (escrita_ >= 0 && write(escrita_, linha.data(), linha.size()) < 0) {
      // The program is gone; the test sees it from what stops happening.
    }
  }

  std::vector<std::filesystem::path> fotos() const {
    std::lock_guard trava(mutex_);
    return fotos_;
  }

 private:
  void ler_chamadas(int fd) {
    std::FILE* f = fdopen(fd, "r");
    char* linha = nullptr;
    std::size_t capacidade = 0;
    ssize_t n = 0;
    while (f && (n = getline(&linha, &capacidade, f)) > 0) {
      std::string s(linha, static_cast<std::size_t>(n));
      if (!s.empty() && s.back() == '\n') s.pop_back();
      if (!s.starts_with("sonda ")) continue;
      const auto espaco = s.find(' ', 6);
      if (espaco == std::string::npos) continue;
      ChamadaDaSonda c;
      c.id = std::stoull(s.substr(6, espaco - 6));
      auto v = base::json::ler(s.substr(espaco + 1));
      if (!v) continue;
      if (const auto* r = v->membro("rotulo"); r && r->texto()) c.rotulo = *r->texto();
      unsigned long janela = 0;
      if (const auto* j = v->membro("janela"); j && j->inteiro()) janela = j->inteiro()->modulo;
      c.janela = janela;
      if (const auto* a = v->membro("args")) c.args = *a;
      if (const std::string* p = c.texto("passo")) c.passo = *p;
      if (c.passo == "foto") {
        const std::string nome = c.texto("nome") ? *c.texto("nome") : "sem-nome";
        // {"tela":true}: the whole screen, for what shows in more than one window.
        const base::json::Valor* tela = c.args.membro("tela");
        if (tela && tela->booleano() && *tela->booleano()) janela = 0;
        responder(c.id, fotografar(janela, nome, c.rotulo != "barra") ? "true" : "false");
        continue;
      }
      std::lock_guard trava(mutex_);
      fila_.push_back(std::move(c));
      mudou_.notify_all();
    }
    std::free(linha);
    if (f) std::fclose(f);
    std::lock_guard trava(mutex_);
    fim_ = true;
    mudou_.notify_all();
  }

  // Where the window lies on the screen, as ImageMagick's "WxH+X+Y"; empty when the server does not say or
  // part of it is off the screen.
  static std::string geometria(unsigned long janela) {
    std::FILE* p = popen(fmt::format("xwininfo -id {:#x} 2>/dev/null", janela).c_str(), "r");
    if (!p) return {};
    long x = -1, y = -1, largura = 0, altura = 0;
    char linha[256];
    while (std::fgets(linha, sizeof linha, p)) {
      std::sscanf(linha, " Absolute upper-left X: %ld", &x);
      std::sscanf(linha, " Absolute upper-left Y: %ld", &y);
      std::sscanf(linha, " Width: %ld", &largura);
      std::sscanf(linha, " Height: %ld", &altura);
    }
    pclose(p);
    if (x < 0 || y < 0 || largura <= 0 || altura <= 0) return {};
    return fmt::format("{}x{}+{}+{}", largura, altura, x, y);
  }

  // The web view presents its frames after the page has drawn them, so a picture is taken again until two
  // in a row are the same (what moves for ever, like a level trace, keeps the last of a few). The window is
  // taken as the screen shows it, brought to the front first when `ativar` (the bar, which never takes the
  // focus, is always above): the X server gives nothing for the parts of a window that others cover (they
  // came out black), so the test's own windows no longer hide it, and what stays above it (the floating
  // bar, the notepad) shows as it is drawn.
  bool fotografar(unsigned long janela, const std::string& nome, bool ativar) {
    const std::filesystem::path pasta = std::filesystem::path(VOZELO_ARTEFATOS) / "paginas_reais";
    std::filesystem::create_directories(pasta);
    const auto arquivo = pasta / (nome + ".png");
    const auto anterior = pasta / (nome + ".anterior.png");
    std::string alvo = janela ? fmt::format("{:#x}", janela) : std::string("root");
    if (janela) {
      if (ativar) (void)std::system(fmt::format("timeout 5 xdotool windowactivate --sync {:#x} >/dev/null 2>&1", janela).c_str());
      if (const std::string recorte = geometria(janela); !recorte.empty()) alvo = "root -crop " + recorte + " +repage";
    }
    bool ok = false;
    std::string antes;
    for (int i = 0; i < 8; ++i) {
      // The window as the screen shows it (no compositor: what lies over it shows, transparency is black).
      const std::string comando = fmt::format("import -window {} 'rgb:{}' >/dev/null 2>&1", alvo, anterior.string());
      if (std::system(comando.c_str()) != 0) break;
      std::string agora = ler(anterior);
      ok = true;
      if (agora == antes) break;
      antes = std::move(agora);
    }
    std::filesystem::remove(anterior);
    ok = ok && std::system(fmt::format("import -window {} '{}' >/dev/null 2>&1", alvo, arquivo.string()).c_str()) == 0 &&
         std::filesystem::exists(arquivo);
    std::lock_guard trava(mutex_);
    if (ok) fotos_.push_back(arquivo);
    return ok;
  }

  pid_t pid_ = -1;
  int escrita_ = -1;
  std::mutex escrita_mutex_;
  mutable std::mutex mutex_;
  std::condition_variable mudou_;
  std::deque<ChamadaDaSonda> fila_;
  std::vector<std::filesystem::path> fotos_;
  bool fim_ = false;
  std::thread leitor_;
};

}  // namespace vozelo::teste
