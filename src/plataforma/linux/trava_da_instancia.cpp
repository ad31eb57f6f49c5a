// The data folder's lock of the one instance (see trava_da_instancia.hpp).
#include "plataforma/linux/trava_da_instancia.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <utility>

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
  const fs::path caminho = pasta / kArquivoDaTrava;
  const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(base::falha_do_disco("abrir " + std::string(kArquivoDaTrava), erro_do_sistema(errno)));
  int r = 0;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) return TravaDaInstancia(fd);
  const int e = errno;
  if (e != EWOULDBLOCK) {
    ::close(fd);
    return std::unexpected(base::falha_do_disco("travar " + std::string(kArquivoDaTrava), erro_do_sistema(e)));
  }
  OutraInstancia outra = ler_texto_da_trava(ler_tudo(fd));
  ::close(fd);
  return outra;
}

OutraInstancia TravaDaInstancia::reler(const fs::path& pasta) {
  const int fd = ::open((pasta / kArquivoDaTrava).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  OutraInstancia outra = ler_texto_da_trava(ler_tudo(fd));
  ::close(fd);
  return outra;
}

TravaDaInstancia::TravaDaInstancia(TravaDaInstancia&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

TravaDaInstancia& TravaDaInstancia::operator=(TravaDaInstancia&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

TravaDaInstancia::~TravaDaInstancia() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the last descriptor of its open file
}

std::expected<void, std::string> TravaDaInstancia::anotar(std::int64_t pid, std::string_view endereco) {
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
