// The system commands a page calls: clipboard text and images, image files (the downloads folder, or a path
// the native save dialog gave), the user's browser for allowed addresses, and the onboarding's release of
// dictation into other programs. Plain functions of what the dispatcher supplies and of the decoded
// arguments; all synchronous: main thread.
#pragma once

#include <expected>
#include <string>

#include "nucleo/aplicativo.hpp"
#include "nucleo/estado.hpp"

namespace vozelo::app {

std::expected<void, std::string> copiar(nucleo::Aplicativo& app, const std::string& t);
std::expected<void, std::string> copiar_imagem(nucleo::Aplicativo& app, const std::string& base64);
// The written file's full path.
std::expected<std::string, std::string> salvar_imagem(nucleo::Aplicativo& app, const std::string& nome,
                                                      const std::string& base64);
std::expected<void, std::string> salvar_imagem_em(nucleo::Aplicativo& app, const std::string& caminho,
                                                  const std::string& base64);
std::expected<void, std::string> abrir_url(nucleo::Aplicativo& app, const std::string& url);
// Returns at once; the bar window is made on the task runtime when the bar is on.
void onboarding_libera_fora(nucleo::Aplicativo& app, nucleo::AppState& estado);

}  // namespace vozelo::app
