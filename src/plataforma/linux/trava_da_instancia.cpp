// The data folder's lock of the one instance (see trava_da_instancia.hpp).
#include "plataforma/linux/trava_da_instancia.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/arquivo.hpp"

namespace vozelo::plataforma::linux_ {

namespace fs = std::filesystem;

namespace {

std::error_code erro_do_sistema(int e) { return {e, std::generic_category()}; }

// The whole file from its start, through a descriptor of its own.
std::string ler_tudo(int fd) {
  std::string texto;
  char bloco[512];
  for (off_t onde = 0;;) {
    const ssize_t n = pread(fd, bloco, sizeof bloco, onde);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    texto.append(bloco, static_cast<std::size_t>(n));
    onde += n;
    if (texto.size() > 64 * 1024) break;  // nothing of ours is that long
  }
  return texto;
}

// Takes the lock without waiting: 0, or why not (EWOULDBLOCK: another open file holds it).
int travar(int fd) {
  int r = 0;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

}  // namespace

std::string texto_da_trava(std::int64_t pid, std::string_view endereco) {
  return std::to_string(pid) + "\n" + std::string(endereco) + "\n";
}

OutraInstancia ler_texto_da_trava(std::string_view texto) {
  OutraInstancia outra;
  const std::size_t fim = texto.find('\n');
  if (fim == std::string_view::npos) return outra;  // the first line is not whole yet
  const std::string_view pid = texto.substr(0, fim);
  std::int64_t n = 0;
  const auto [p, e] = std::from_chars(pid.data(), pid.data() + pid.size(), n);
  if (e == std::errc{} && p == pid.data() + pid.size() && n > 0) outra.pid = n;
  const std::string_view resto = texto.substr(fim + 1);
  const std::size_t fim2 = resto.find('\n');
  if (fim2 != std::string_view::npos) outra.endereco_do_barramento = std::string(resto.substr(0, fim2));
  return outra;
}

std::expected<std::variant<TravaDaInstancia, OutraInstancia>, std::string> TravaDaInstancia::tomar(
    const fs::path& pasta) {
  // The folder first: it is there whatever became of the file, so every copy meets every other on it.
  int erro_da_pasta = 0;
  int fd_da_pasta = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_da_pasta < 0) erro_da_pasta = errno;
  else if (const int e = travar(fd_da_pasta); e != 0) {
    ::close(fd_da_pasta);
    fd_da_pasta = -1;
    if (e == EWOULDBLOCK) return reler(pasta);
    erro_da_pasta = e;
  }

  const fs::path caminho = pasta / kArquivoDaTrava;
  std::string sem_arquivo;
  int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) sem_arquivo = base::falha_do_disco("abrir " + std::string(kArquivoDaTrava), erro_do_sistema(errno));
  else if (const int e = travar(fd); e != 0) {
    if (e == EWOULDBLOCK) {
      // A copy that locks only the file holds it.
      OutraInstancia outra = ler_texto_da_trava(ler_tudo(fd));
      ::close(fd);
      if (fd_da_pasta >= 0) ::close(fd_da_pasta);
      return outra;
    }
    ::close(fd);
    fd = -1;
    sem_arquivo = base::falha_do_disco("travar " + std::string(kArquivoDaTrava), erro_do_sistema(e));
  }
  if (fd < 0 && fd_da_pasta < 0) {
    base::falha_do_disco("travar a pasta de dados", erro_do_sistema(erro_da_pasta));
    return std::unexpected(fmt::format(
        "não consegui travar a pasta de dados {} nem o arquivo {} dentro dela ({}). Sem essa trava, outra cópia do "
        "Vozelo aberta ao mesmo tempo gravaria por cima desta; confira se a pasta existe e é sua.",
        pasta.string(), kArquivoDaTrava, sem_arquivo));
  }
  return TravaDaInstancia(fd, fd_da_pasta, std::move(sem_arquivo));
}

OutraInstancia TravaDaInstancia::reler(const fs::path& pasta) {
  const int fd = ::open((pasta / kArquivoDaTrava).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  OutraInstancia outra = ler_texto_da_trava(ler_tudo(fd));
  ::close(fd);
  return outra;
}

TravaDaInstancia::TravaDaInstancia(TravaDaInstancia&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      fd_da_pasta_(std::exchange(o.fd_da_pasta_, -1)),
      sem_arquivo_(std::move(o.sem_arquivo_)) {}

TravaDaInstancia& TravaDaInstancia::operator=(TravaDaInstancia&& o) noexcept {
  if (this != &o) {
    soltar();
    fd_ = std::exchange(o.fd_, -1);
    fd_da_pasta_ = std::exchange(o.fd_da_pasta_, -1);
    sem_arquivo_ = std::move(o.sem_arquivo_);
  }
  return *this;
}

TravaDaInstancia::~TravaDaInstancia() { soltar(); }

void TravaDaInstancia::soltar() {
  // Each lock goes with the last descriptor of its open file.
  if (fd_ >= 0) ::close(fd_);
  if (fd_da_pasta_ >= 0) ::close(fd_da_pasta_);
  fd_ = fd_da_pasta_ = -1;
}

std::expected<void, std::string> TravaDaInstancia::anotar(std::int64_t pid, std::string_view endereco) {
  if (fd_ < 0) return std::unexpected(sem_arquivo_);
  const std::string texto = texto_da_trava(pid, endereco);
  // Written in place (a rename would put another file, unlocked, under the name); a reader that meets it
  // half-written reads again.
  if (::ftruncate(fd_, 0) != 0)
    return std::unexpected(base::falha_do_disco("gravar " + std::string(kArquivoDaTrava), erro_do_sistema(errno)));
  std::size_t feito = 0;
  while (feito < texto.size()) {
    const ssize_t n = ::pwrite(fd_, texto.data() + feito, texto.size() - feito, static_cast<off_t>(feito));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      return std::unexpected(base::falha_do_disco("gravar " + std::string(kArquivoDaTrava), erro_do_sistema(n < 0 ? errno : EIO)));
    feito += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace vozelo::plataforma::linux_
