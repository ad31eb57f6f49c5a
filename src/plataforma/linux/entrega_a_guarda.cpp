/*
 * Creates two pipes, spawns the keeper with them as its standard input and output, writes the
 * content and waits for a one-byte answer. The order of the closes carries the protocol: the
 * child's ends are closed here right after the spawn, and the writing end before the wait, because
 * end of file is what tells the keeper that the content is complete. Failures come back as text.
 */
#include "plataforma/linux/entrega_a_guarda.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace vozelo::plataforma::linux {
namespace {

// Owns one descriptor. fd becomes -1 once closed, so an early fechar() and the destructor close it
// only once.
struct Descritor {
  int fd = -1;
  ~Descritor() { fechar(); }
  void fechar() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

std::string falha(const char* o_que, int erro) { return std::string(o_que) + ": " + std::strerror(erro); }

}  // namespace

std::expected<void, std::string> entregar_a_guarda(const std::filesystem::path& programa, std::string_view conteudo,
                                                   std::chrono::milliseconds limite) {
  int entrada[2], saida[2];
  if (::pipe2(entrada, O_CLOEXEC) != 0) return std::unexpected(falha("pipe", errno));
  Descritor e_ler{entrada[0]}, e_escrever{entrada[1]};
  if (::pipe2(saida, O_CLOEXEC) != 0) return std::unexpected(falha("pipe", errno));
  Descritor s_ler{saida[0]}, s_escrever{saida[1]};

  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  // The copies on 0 and 1 lose close-on-exec and survive into the new image; the original pipe
  // ends do not.
  posix_spawn_file_actions_adddup2(&acoes, e_ler.fd, 0);
  posix_spawn_file_actions_adddup2(&acoes, s_escrever.fd, 1);
  // Ours are all close-on-exec; this also keeps out one a library opened without it.
  posix_spawn_file_actions_addclosefrom_np(&acoes, 3);
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  sigset_t padrao, nenhum;
  sigfillset(&padrao);
  sigemptyset(&nenhum);
  // Ignored and blocked signals are inherited across an exec, so both are reset for the keeper.
  posix_spawnattr_setsigdefault(&atributos, &padrao);
  posix_spawnattr_setsigmask(&atributos, &nenhum);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const std::string caminho = programa.string();
  char* argv[] = {const_cast<char*>(caminho.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, which is why r and not errno goes into the text.
  const int r = posix_spawn(&pid, caminho.c_str(), &acoes, &atributos, argv, environ);
  posix_spawn_file_actions_destroy(&acoes);
  posix_spawnattr_destroy(&atributos);
  if (r != 0) return std::unexpected(falha(caminho.c_str(), r));
  // Without these closes, a dead keeper would cause neither a failed write nor an end of file on
  // the answer pipe.
  e_ler.fechar();
  s_escrever.fechar();

  // A keeper that ends early closes the pipe: the write fails instead of killing the program.
  struct sigaction ignorar {}, antes {};
  ignorar.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignorar, &antes);
  std::string_view resto = conteudo;
  int erro = 0;
  while (!resto.empty()) {
    const ssize_t n = ::write(e_escrever.fd, resto.data(), resto.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      erro = errno;
      break;
    }
    resto.remove_prefix(static_cast<std::size_t>(n));
  }
  sigaction(SIGPIPE, &antes, nullptr);
  e_escrever.fechar();
  if (erro != 0) return std::unexpected(falha("guarda da área de transferência", erro));

  pollfd p{s_ler.fd, POLLIN, 0};
  char sinal = 0;
  // A keeper that dies wakes poll with a hangup; read then gives 0 bytes, which counts as no
  // answer.
  const bool respondeu = ::poll(&p, 1, static_cast<int>(limite.count())) == 1 && ::read(s_ler.fd, &sinal, 1) == 1;
  // Reaps a keeper that has already ended; one that runs on is re-parented when the program ends.
  (void)::waitpid(pid, nullptr, WNOHANG);
  if (!respondeu || sinal != '1')
    return std::unexpected(std::string("a guarda da área de transferência não assumiu a seleção a tempo"));
  return {};
}

}  // namespace vozelo::plataforma::linux
