#include "base/arquivo.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/disco.hpp"

namespace vozelo::base {
namespace {

struct FechaArquivo {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Arquivo = std::unique_ptr<std::FILE, FechaArquivo>;

std::string texto_do_errno(int e) { return std::system_category().message(e); }

Arquivo abrir(const fs::path& caminho, const char* modo) {
  return Arquivo(abrir_arquivo(caminho, modo));
}

std::atomic<unsigned> contador_temporario{0};

}  // namespace

std::expected<std::string, std::string> ler_arquivo(const fs::path& caminho) {
  errno = 0;
  Arquivo f = abrir(caminho, "rb");
  if (!f) return std::unexpected(texto_do_errno(errno ? errno : ENOENT));
  std::string conteudo;
  char bloco[16384];
  for (;;) {
    const std::size_t n = std::fread(bloco, 1, sizeof bloco, f.get());
    conteudo.append(bloco, n);
    if (n < sizeof bloco) break;
  }
  if (std::ferror(f.get())) return std::unexpected(texto_do_errno(errno ? errno : EIO));
  return conteudo;
}

std::expected<void, std::string> escrever_atomico(const fs::path& caminho, std::string_view conteudo) {
  const fs::path temporario =
      caminho.parent_path() /
      fmt::format(".{}.{}.tmp", caminho.filename().string(), contador_temporario.fetch_add(1));
  errno = 0;
  Arquivo f = abrir(temporario, "wb");
  if (!f) return std::unexpected(texto_do_errno(errno ? errno : EACCES));
  std::error_code ec;
  fs::permissions(temporario, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  const bool escreveu = std::fwrite(conteudo.data(), 1, conteudo.size(), f.get()) == conteudo.size();
  const int erro_escrita = errno;
  const bool sincronizou = escreveu && sincronizar_arquivo(f.get());
  const int erro_sinc = errno;
  const bool fechou = std::fclose(f.release()) == 0;
  if (!escreveu || !sincronizou || !fechou) {
    fs::remove(temporario, ec);
    const int e = !escreveu ? erro_escrita : erro_sinc;
    return std::unexpected(texto_do_errno(e ? e : EIO));
  }
  std::string erro;
  if (!substituir_arquivo(temporario, caminho, erro)) {
    fs::remove(temporario, ec);
    return std::unexpected(erro);
  }
  return {};
}

std::expected<void, std::string> criar_pasta(const fs::path& pasta) {
  std::error_code ec;
  // The missing folders, innermost first; each one made here is private to the user.
  std::vector<fs::path> faltam;
  for (fs::path p = pasta; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    faltam.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto p = faltam.rbegin(); p != faltam.rend(); ++p) {
    fs::create_directory(*p, ec);
    if (ec && !fs::is_directory(*p)) return std::unexpected(ec.message());
    fs::permissions(*p, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  if (!fs::is_directory(pasta, ec)) return std::unexpected(ec ? ec.message() : texto_do_errno(ENOTDIR));
  // A folder that already exists keeps what its owner may do, and loses what others could.
  const auto modo = fs::status(pasta, ec).permissions();
  if (!ec && (modo & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
    fs::permissions(pasta, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, ec);
  return {};
}

bool existe(const fs::path& caminho) {
  std::error_code ec;
  const auto estado = fs::status(caminho, ec);
  return !ec && fs::exists(estado);
}

std::string_view sem_bom(std::string_view conteudo) {
  if (conteudo.size() > 2 && conteudo.substr(0, 3) == "\xEF\xBB\xBF") conteudo.remove_prefix(3);
  return conteudo;
}

}  // namespace vozelo::base
