// What the program asks of the user's desktop beyond its own windows: opening a web address with the user's
// default handler (their browser), and the folder where downloads go.
//
// `abrir_endereco` hands the address, as one argument that no command shell reads, to the desktop's default
// handler for its scheme in a new process, and does not wait for that process; failure: the system's text
// (no handler, the process could not start). `pasta_de_downloads` names the folder (not created here);
// failure: "não achei a pasta do usuário". Any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vozelo::plataforma {

inline constexpr std::string_view kSemPastaDeDownloads = "não achei a pasta do usuário";

class AmbienteDoUsuario {
 public:
  virtual ~AmbienteDoUsuario() = default;
  virtual std::expected<void, std::string> abrir_endereco(std::string_view endereco) = 0;
  virtual std::expected<std::filesystem::path, std::string> pasta_de_downloads() = 0;
};

}  // namespace vozelo::plataforma
