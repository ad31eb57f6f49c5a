/*
 * Checks and installs a program update: signature and hash through libsodium, then a
 * gzip-compressed tar unpacked and swapped in for the installed folder. instalar() makes a private
 * folder beside the installation, and trocar() inflates the archive in memory, unpacks it there,
 * checks that the program and the package mark are present, and only then exchanges the two
 * folders. Failures travel back as text in std::expected, and instalar() clears the temporary
 * folder on either outcome. instalar() itself checks neither signature nor hash, so a caller that
 * wants them must run those checks first.
 */
#include "plataforma/linux/atualizacao_linux.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "base/chave_unica.hpp"
#include "plataforma/linux/caminho_do_programa.hpp"

namespace vozelo::plataforma::linux_ {
namespace {

namespace fs = std::filesystem;

// Bounds of what a release archive may unpack to: far above the program's size, well below harm.
constexpr std::uint64_t kMaiorDescompactado = 1024ull * 1024 * 1024;
// Counts headers, folders included: item 100,000 is still accepted and the next one is refused.
constexpr std::size_t kMaisItens = 100'000;

std::string texto_do_sistema(int erro) { return std::error_code(erro, std::generic_category()).message(); }

// False when libsodium cannot start: then nothing verifies, so nothing is installed.
bool iniciar_sodium() {
  // sodium_init() answers 0 on the first start, 1 when already started and -1 on failure, hence
  // the test for >= 0. The static keeps the answer, so a failed start is not retried.
  static const bool pronta = sodium_init() >= 0;
  return pronta;
}

// Inflates the whole archive into memory in 64 KiB blocks, until zlib reports the end of the
// stream. Each exit after inflateInit2() succeeds must call inflateEnd(), or zlib's state leaks.
std::expected<std::string, std::string> descomprimir(std::string_view gz) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib accept only a gzip header and check the gzip trailer.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::unexpected(std::string("não consegui abrir o pacote"));
  std::string saida;
  char bloco[1 << 16];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  int r = Z_OK;
  while (r != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(bloco);
    z.avail_out = sizeof bloco;
    r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) {
      inflateEnd(&z);
      return std::unexpected(std::string("o pacote não é um arquivo gzip íntegro"));
    }
    saida.append(bloco, sizeof bloco - z.avail_out);
    // Checked after each block, so the text passes the limit by at most one block before the work
    // stops.
    if (saida.size() > kMaiorDescompactado) {
      inflateEnd(&z);
      return std::unexpected(std::string("o pacote descompactado passa do limite"));
    }
    // Room left in the block with no input remaining means the stream was cut short. A full block
    // proves nothing, since zlib may still hold output, so the loop goes round again.
    if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
      inflateEnd(&z);
      return std::unexpected(std::string("o pacote termina no meio"));
    }
  }
  inflateEnd(&z);
  return saida;
}

// Reads a tar number: optional leading spaces, octal digits, then only spaces or NULs. "0000644"
// followed by a NUL gives 420; a field without digits, or with anything else after them, gives
// none.
std::optional<std::uint64_t> octal(std::string_view campo) {
  std::uint64_t n = 0;
  std::size_t i = 0;
  while (i < campo.size() && campo[i] == ' ') ++i;
  const std::size_t inicio = i;
  for (; i < campo.size() && campo[i] >= '0' && campo[i] <= '7'; ++i) {
    // Stops before the multiplication by 8 could push bits out of the 64-bit value.
    if (n >> 60) return std::nullopt;
    n = n * 8 + static_cast<std::uint64_t>(campo[i] - '0');
  }
  if (i == inicio) return std::nullopt;
  for (; i < campo.size(); ++i)
    if (campo[i] != ' ' && campo[i] != '\0') return std::nullopt;
  return n;
}

// A tar text field ends at its first NUL, but one that fills its whole width has none; find() then
// gives npos and min() keeps the full field.
std::string_view campo_de_texto(std::string_view bloco, std::size_t de, std::size_t tamanho) {
  std::string_view s = bloco.substr(de, tamanho);
  return s.substr(0, std::min(s.find('\0'), s.size()));
}

// The path below the archive's top folder, component by component; none for anything unsafe.
std::optional<fs::path> caminho_seguro(std::string_view nome, std::string& topo) {
  // "app/bin/x" with top folder "app" gives "bin/x", and "app/" gives an empty path, meaning the
  // destination itself. A leading slash yields an empty first component, so absolute names are
  // refused.
  std::vector<std::string_view> partes;
  while (!nome.empty()) {
    const auto barra = nome.find('/');
    std::string_view parte = nome.substr(0, barra);
    nome = barra == std::string_view::npos ? std::string_view() : nome.substr(barra + 1);
    if (parte.empty() && nome.empty()) break;  // a folder's trailing slash
    if (parte.empty() || parte == "." || parte == "..") return std::nullopt;
    partes.push_back(parte);
  }
  if (partes.empty()) return std::nullopt;
  // The first item sets the top folder, which the caller keeps between calls; a later item under
  // another top folder is refused.
  if (topo.empty()) topo = partes[0];
  if (partes[0] != topo) return std::nullopt;
  fs::path p;
  for (std::size_t i = 1; i < partes.size(); ++i) p /= std::string(partes[i]);
  return p;
}

std::string fmt_erro(const fs::path& caminho, int erro) {
  return caminho.filename().string() + ": " + texto_do_sistema(erro);
}

// Creates a new file and writes it through to disk. O_EXCL makes an existing path an error, so an
// archive naming the same file twice fails instead of overwriting. A failure can leave a partial
// file, which goes away with instalar()'s temporary folder.
std::expected<void, std::string> gravar_arquivo(const fs::path& caminho, std::string_view dados, bool executavel) {
  const int fd =
      ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, executavel ? 0755 : 0644);
  if (fd < 0) return std::unexpected(fmt_erro(caminho, errno));
  std::size_t feito = 0;
  while (feito < dados.size()) {
    // write() may take only part of the data, so the loop advances by what was accepted and
    // repeats a call interrupted by a signal.
    const ssize_t n = ::write(fd, dados.data() + feito, dados.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first because close() may change errno.
      const int e = errno;
      ::close(fd);
      return std::unexpected(fmt_erro(caminho, e));
    }
    feito += static_cast<std::size_t>(n);
  }
  // The new installation must be on disk before it replaces the old one.
  const int erro_do_fsync = ::fsync(fd) == 0 ? 0 : errno;
  // The descriptor is closed even when fsync() failed; the fsync error is the one reported if both
  // fail.
  const int erro_do_close = ::close(fd) == 0 ? 0 : errno;
  if (erro_do_fsync || erro_do_close)
    return std::unexpected(fmt_erro(caminho, erro_do_fsync ? erro_do_fsync : erro_do_close));
  return {};
}

// Walks the tar in 512-byte steps: a header, then the content padded to a full block. Only folders
// and regular files are accepted, so links and devices end the unpacking with an error. What was
// already written stays for the caller to remove.
std::expected<void, std::string> desempacotar(std::string_view tar, const fs::path& destino) {
  std::string topo;
  std::size_t itens = 0;
  std::size_t pos = 0;
  for (;;) {
    if (pos + 512 > tar.size()) return std::unexpected(std::string("o pacote termina no meio de um item"));
    const std::string_view bloco = tar.substr(pos, 512);
    if (bloco.find_first_not_of('\0') == std::string_view::npos) break;  // the end marker
    if (++itens > kMaisItens) return std::unexpected(std::string("o pacote tem itens demais"));
    // The header's checksum: the sum of its bytes with the checksum field read as spaces.
    std::uint64_t soma = 0;
    for (std::size_t i = 0; i < 512; ++i) soma += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(bloco[i]);
    const auto conferir = octal(bloco.substr(148, 8));
    const auto tamanho = octal(bloco.substr(124, 12));
    const auto modo = octal(bloco.substr(100, 8));
    if (!conferir || *conferir != soma || !tamanho || !modo || !bloco.substr(257, 5).starts_with("ustar"))
      return std::unexpected(std::string("o pacote tem um cabeçalho danificado"));
    std::string nome(campo_de_texto(bloco, 0, 100));
    // Longer names are split in two by the ustar format: prefix "app/lib" and name "x.so" make
    // "app/lib/x.so".
    if (const auto prefixo = campo_de_texto(bloco, 345, 155); !prefixo.empty())
      nome = std::string(prefixo) + "/" + nome;
    const char tipo = bloco[156];
    pos += 512;
    // The subtraction cannot wrap, because the check at the top of the loop guaranteed the 512
    // header bytes just passed.
    if (*tamanho > tar.size() - pos) return std::unexpected(std::string("o pacote termina no meio de um item"));
    const auto relativo = caminho_seguro(nome, topo);
    if (!relativo) return std::unexpected("o pacote tem um caminho não permitido: " + nome.substr(0, 200));
    const fs::path alvo = destino / *relativo;
    std::error_code ec;
    if (tipo == '5') {
      fs::create_directories(alvo, ec);
      if (ec) return std::unexpected(ec.message());
    } else if (tipo == '0' || tipo == '\0') {
      // A file named just like the top folder would land on the destination folder itself.
      if (relativo->empty()) return std::unexpected("o pacote tem um caminho não permitido: " + nome.substr(0, 200));
      // The archive may list a file without an earlier item for its folder.
      fs::create_directories(alvo.parent_path(), ec);
      if (ec) return std::unexpected(ec.message());
      if (auto ok = gravar_arquivo(alvo, tar.substr(pos, *tamanho), (*modo & 0111) != 0); !ok) return ok;
    } else {
      return std::unexpected("o pacote tem um item que não é arquivo nem pasta: " + nome.substr(0, 200));
    }
    // Rounds up to whole blocks: 700 bytes advance by 1024, 512 by 512 and 0 by nothing. If the
    // padding runs past the end, the next pass reports the cut.
    pos += (*tamanho + 511) / 512 * 512;
  }
  // No top folder means the end marker came before any item.
  if (topo.empty()) return std::unexpected(std::string("o pacote está vazio"));
  return {};
}

class SistemaLinux final : public SistemaDeAtualizacao {
 public:
  explicit SistemaLinux(std::optional<fs::path> programa) : programa_(std::move(programa)) {}

  bool assinatura_confere(std::string_view mensagem, std::span<const std::uint8_t> assinatura,
                          std::span<const std::uint8_t> chave) override {
    // The lengths are checked first because libsodium receives bare pointers and reads fixed sizes
    // from them.
    if (!iniciar_sodium() || assinatura.size() != crypto_sign_BYTES || chave.size() != crypto_sign_PUBLICKEYBYTES)
      return false;
    return crypto_sign_verify_detached(assinatura.data(), reinterpret_cast<const unsigned char*>(mensagem.data()),
                                       mensagem.size(), chave.data()) == 0;
  }

  std::array<std::uint8_t, 32> sha256(std::string_view dados) override {
    std::array<std::uint8_t, 32> r{};
    if (!iniciar_sodium()) return r;
    crypto_hash_sha256(r.data(), reinterpret_cast<const unsigned char*>(dados.data()), dados.size());
    return r;
  }

  std::expected<InstalacaoDoPrograma, std::string> instalacao() override {
    InstalacaoDoPrograma i;
    i.programa = programa_ ? fs::absolute(*programa_) : caminho_do_programa();
    if (i.programa.empty()) return std::unexpected(std::string("não achei o caminho do programa"));
    const fs::path pasta_do_exe = i.programa.parent_path();
    // "/opt/app/bin/x" and "/opt/app/x" both give the folder "/opt/app".
    i.pasta = pasta_do_exe.filename() == "bin" ? pasta_do_exe.parent_path() : pasta_do_exe;
    std::error_code ec;
    i.do_pacote = fs::is_regular_file(i.pasta / std::string(kMarcaDoPacote), ec);
    // Both are needed: the swap changes entries in the parent, and moving a folder to another
    // parent also requires write permission on the folder itself.
    i.gravavel = ::access(i.pasta.c_str(), W_OK) == 0 && ::access(i.pasta.parent_path().c_str(), W_OK) == 0;
    return i;
  }

  std::expected<void, std::string> instalar(std::string_view pacote, const InstalacaoDoPrograma& destino) override {
    const fs::path pai = destino.pasta.parent_path();
    // Placed beside the installation because rename cannot cross file systems.
    const fs::path temporaria = pai / (".vozelo-novo-" + base::chave_unica());
    if (::mkdir(temporaria.c_str(), 0700) != 0)
      return std::unexpected("não consegui criar a pasta da nova versão: " + texto_do_sistema(errno));
    auto r = trocar(pacote, destino, temporaria);
    std::error_code ec;
    fs::remove_all(temporaria, ec);  // the unpacked tree after a failure, or the old installation after the swap
    return r;
  }

 private:
  static std::expected<void, std::string> trocar(std::string_view pacote, const InstalacaoDoPrograma& destino,
                                                 const fs::path& temporaria) {
    auto tar = descomprimir(pacote);
    if (!tar) return std::unexpected(std::move(tar.error()));
    const fs::path nova = temporaria / "nova";
    // This folder becomes the installation, so it gets 0755 rather than the 0700 of the temporary
    // folder around it.
    if (::mkdir(nova.c_str(), 0755) != 0) return std::unexpected(texto_do_sistema(errno));
    if (auto ok = desempacotar(*tar, nova); !ok) return ok;

    std::error_code ec;
    // The program must sit at the same relative place as now: "/opt/app/bin/x" in "/opt/app" is
    // looked for as "nova/bin/x".
    const fs::path programa = nova / destino.programa.lexically_relative(destino.pasta);
    if (!fs::is_regular_file(programa, ec) || ::access(programa.c_str(), X_OK) != 0)
      return std::unexpected(std::string("o pacote não traz o programa no lugar da instalação"));
    if (!fs::is_regular_file(nova / std::string(kMarcaDoPacote), ec))
      return std::unexpected(std::string("o pacote não traz a marca de instalação"));

    // One atomic exchange: the path always names a whole installation, old or new.
    if (::renameat2(AT_FDCWD, nova.c_str(), AT_FDCWD, destino.pasta.c_str(), RENAME_EXCHANGE) == 0) {
      sincronizar_pasta(destino.pasta.parent_path());
      return {};
    }
    // Only these errors lead to the two-step swap; any other stops here with the installation
    // still in place.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
      return std::unexpected("não consegui trocar a instalação: " + texto_do_sistema(errno));
    // No exchange on this file system: move the old one aside, the new one in, and back on failure.
    const fs::path antiga = temporaria / "antiga";
    // The old folder must leave first, since rename cannot replace a folder that has content.
    if (::rename(destino.pasta.c_str(), antiga.c_str()) != 0)
      return std::unexpected("não consegui trocar a instalação: " + texto_do_sistema(errno));
    if (::rename(nova.c_str(), destino.pasta.c_str()) != 0) {
      const int e = errno;
      (void)::rename(antiga.c_str(), destino.pasta.c_str());
      return std::unexpected("não consegui trocar a instalação: " + texto_do_sistema(e));
    }
    sincronizar_pasta(destino.pasta.parent_path());
    return {};
  }

  // Flushes the parent's entries so the swap itself reaches the disk. Best effort: by then the new
  // installation is in place, so a failure is not reported.
  static void sincronizar_pasta(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
  }

  std::optional<fs::path> programa_;
};

}  // namespace

// A given path stands in for the running program's own when instalacao() works out the folder.
std::shared_ptr<SistemaDeAtualizacao> criar_sistema_de_atualizacao(std::optional<fs::path> programa) {
  if (!programa) (void)caminho_do_programa();
  return std::make_shared<SistemaLinux>(std::move(programa));
}

}  // namespace vozelo::plataforma::linux_
