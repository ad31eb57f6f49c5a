#include "plataforma/linux/ambiente_gio.hpp"

#include <gio/gio.h>

#include <string>

#include "plataforma/linux/xdg.hpp"

namespace vozelo::plataforma::linux {

std::expected<void, std::string> AmbienteGio::abrir_endereco(std::string_view endereco) {
  const std::string uri(endereco);
  GError* erro = nullptr;
  // GIO starts the handler's own Exec line with the address as its argument (never through a shell) and
  // does not wait for the process.
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &erro)) {
    std::string texto = erro && erro->message ? erro->message : "não consegui abrir o endereço";
    if (erro) g_error_free(erro);
    return std::unexpected(std::move(texto));
  }
  return {};
}

std::expected<std::filesystem::path, std::string> AmbienteGio::pasta_de_downloads() {
  const auto casa = xdg::pasta_pessoal();
  if (!casa) return std::unexpected(std::string(kSemPastaDeDownloads));
  return *casa / "Downloads";
}

}  // namespace vozelo::plataforma::linux
