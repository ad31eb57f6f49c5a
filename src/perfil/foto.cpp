/*
 * Moves the profile picture between data URLs and a PNG file, keeping nothing in memory between
 * calls. Saving cuts the URL prefix, decodes the Base64, has the picture re-encoded by `para_png`,
 * stores the result and reads it back, so the caller gets what the disk holds. Reading wraps the
 * stored bytes without decoding them; the check that they still form a picture is left to
 * `foto_le`, which the store declaration carries.
 */
#include "perfil/foto.hpp"

#include <system_error>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/unicode.hpp"
#include "lib/loja.hpp"
#include "lib/resguardo.hpp"
#include "perfil/base64.hpp"
#include "perfil/decodificador.hpp"
#include "perfil/imagem.hpp"

namespace vozelo::perfil {

std::optional<std::string> ler_foto(const std::filesystem::path& pasta) {
  auto bytes = base::ler_arquivo(pasta / kArquivoDaFoto);
  if (!bytes || bytes->empty()) return std::nullopt;
  return "data:image/png;base64," + codificar_base64(*bytes);
}

bool foto_le(const std::filesystem::path& pasta) {
  const auto bytes = base::ler_arquivo(pasta / kArquivoDaFoto);
  if (!bytes || bytes->empty()) return false;
  // Without a PNG decoder `decodificar_png` refuses everything, so a good file would count as
  // damaged; the left side must be tested first.
  return !png_disponivel() || decodificar_png(*bytes).has_value();
}

std::expected<std::string, std::string> salvar_foto(const std::filesystem::path& pasta, std::string_view recebido) {
  std::string_view b64 = recebido;
  // For "data:image/png;base64,iVBO" the marker is found at 14 and is 8 characters long, so the
  // text starts at 22. Without a marker the whole input is taken as Base64.
  if (const auto marca = recebido.find(";base64,"); marca != std::string_view::npos)
    b64 = recebido.substr(marca + 8);
  b64 = base::aparar(b64);

  auto bytes = decodificar_base64(b64);
  if (!bytes) return std::unexpected(std::string("não consegui ler essa imagem"));
  // The bound applies to decoded bytes: a picture of exactly 4,194,304 passes, which is 5,592,408
  // Base64 characters.
  if (bytes->size() > kMaiorFoto) return std::unexpected(std::string("essa imagem é grande demais"));

  std::string detalhe;
  auto png = para_png(*bytes, &detalhe);
  if (!png) {
    if (png.error() == FalhaDeImagem::nao_e_imagem) return std::unexpected(std::string("esse arquivo não é uma imagem"));
    return std::unexpected(fmt::format("não consegui guardar a foto: {}", detalhe));
  }
  if (auto e = lib::gravar_arquivo_de_dados(pasta, kArquivoDaFoto, *png); !e)
    return std::unexpected(fmt::format("não consegui guardar a foto: {}", e.error()));
  auto lido = base::ler_arquivo(pasta / kArquivoDaFoto);
  if (!lido) return std::unexpected(std::move(lido.error()));
  return "data:image/png;base64," + codificar_base64(*lido);
}

std::expected<void, std::string> remover_foto(const std::filesystem::path& pasta) {
  std::error_code ec;
  // `remove` on a missing file returns false and leaves `ec` clear, so removing twice succeeds.
  std::filesystem::remove(pasta / kArquivoDaFoto, ec);
  if (ec) return std::unexpected(fmt::format("não consegui remover a foto: {}", base::falha_do_disco("remover perfil.png", ec)));
  // A removed picture must not come back from the backup at the next start.
  if (const auto resguardo = lib::pasta_de_resguardo(pasta); !resguardo.empty()) {
    std::error_code ignorado;
    std::filesystem::remove(resguardo / kArquivoDaFoto, ignorado);
  }
  return {};
}

lib::DeclaracaoDeLoja declaracao_da_foto() { return {kArquivoDaFoto, &foto_le}; }

}  // namespace vozelo::perfil
