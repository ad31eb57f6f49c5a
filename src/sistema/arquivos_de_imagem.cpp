/*
 * Cleans a proposed file name and writes picture bytes under the first name that is free. The name
 * filter works by code point, and the writer relies on exclusive creation rather than on a check
 * beforehand. When a write fails, the partial file is removed before the error is returned.
 */
#include "sistema/arquivos_de_imagem.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/disco.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace vozelo::sistema {
namespace {

// Enough tries for any folder a person keeps; past them the folder is full of copies and the write fails.
constexpr int kMaisTentativas = 10'000;

// Going through `u8string` makes the path read the name as UTF-8 whatever the platform's narrow
// encoding is.
std::filesystem::path caminho_de(const std::filesystem::path& pasta, std::string_view nome) {
  return pasta / std::filesystem::path(std::u8string(nome.begin(), nome.end()));
}

// With 2, "foto.png" gives "foto-2.png", "a.tar.gz" gives "a.tar-2.gz" and ".png" gives ".png-2".
std::string nome_numerado(std::string_view nome, int n) {
  // The number goes before the extension; a name that starts with its only dot has none.
  const auto ponto = nome.rfind('.');
  if (ponto == std::string_view::npos || ponto == 0) return fmt::format("{}-{}", nome, n);
  return fmt::format("{}-{}{}", nome.substr(0, ponto), n, nome.substr(ponto));
}

}  // namespace

// Separators and spaces drop out: "../foto 1.png" becomes "..foto1.png", which can no longer leave
// the folder.
std::string nome_para_downloads(std::string_view nome) {
  std::string saida;
  bool so_pontos = true;
  std::size_t pos = 0;
  while (pos < nome.size()) {
    const std::size_t inicio = pos;
    const auto ponto = base::proximo_ponto(nome, pos);
    if (!ponto) break;
    const char32_t c = *ponto;
    if (c == '-' || c == '.' || c == '_' || base::e_alfanumerico(c)) {
      saida.append(nome.substr(inicio, pos - inicio));
      if (c != '.') so_pontos = false;
    }
  }
  if (saida.empty() || so_pontos) return std::string(kNomePadrao);
  return saida;
}

std::expected<std::filesystem::path, std::string> gravar_sem_substituir(const std::filesystem::path& pasta,
                                                                        std::string_view nome, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(pasta, ec);  // a failure shows in the write below
  // The first try uses the plain name, so numbering starts at 2.
  for (int n = 1; n <= kMaisTentativas; ++n) {
    const auto caminho = caminho_de(pasta, n == 1 ? std::string(nome) : nome_numerado(nome, n));
    bool ja_existe = false;
    std::error_code erro;
    std::FILE* f = base::criar_arquivo_novo(caminho, ja_existe, erro);
    if (!f) {
      if (ja_existe) continue;
      return std::unexpected(base::falha_do_disco("gravar a imagem", erro));
    }
    // Cleared so that an older error is not reported; if neither call sets it, EIO stands in.
    errno = 0;
    const bool escreveu = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here.
    const bool fechou = std::fclose(f) == 0;
    if (!escreveu || !fechou) {
      const int e = errno ? errno : EIO;
      std::filesystem::remove(caminho, ec);
      return std::unexpected(base::falha_do_disco("gravar a imagem", std::error_code(e, std::generic_category())));
    }
    return caminho;
  }
  return std::unexpected(std::string("já existem arquivos demais com esse nome"));
}

}  // namespace vozelo::sistema
