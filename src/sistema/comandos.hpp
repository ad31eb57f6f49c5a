// The system commands a page calls: clipboard text and images, image files (the downloads folder, or a path
// the native save dialog gave), the user's browser for allowed addresses, and the onboarding's release of
// dictation into other programs. Plain functions of what the dispatcher supplies and of the decoded
// arguments, with their registration; all synchronous: main thread.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "lib/config.hpp"
#include "plataforma/ambiente.hpp"
#include "plataforma/area_de_transferencia.hpp"
#include "sistema/arquivos_de_imagem.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::sistema {

// The facilities arrive as the program's slots: null where the session has none, which each command answers
// with its own text.
using AreaDeTransferencia = std::shared_ptr<plataforma::AreaDeTransferencia>;
using Ambiente = std::shared_ptr<plataforma::AmbienteDoUsuario>;

// What releasing dictation into other programs does beyond the settings, carried out by the composition
// root: `liberar` sets the flag the dictation reads; `mostrar_barra` makes the bar window and shows it
// (nothing in a program without a bar). Both return at once.
struct LiberacaoDoDitado {
  const std::function<void()> liberar;
  const std::function<void()> mostrar_barra;
};

std::expected<void, std::string> copiar(AreaDeTransferencia& area, const std::string& t);
std::expected<void, std::string> copiar_imagem(AreaDeTransferencia& area, const std::string& base64);
// The written file's full path.
std::expected<std::string, std::string> salvar_imagem(Ambiente& ambiente, const std::string& nome,
                                                      const std::string& base64);
std::expected<void, std::string> salvar_imagem_em(CaminhosDoDialogo& escolhidos, const std::string& caminho,
                                                  const std::string& base64);
std::expected<void, std::string> abrir_url(Ambiente& ambiente, const std::string& url);
// The bar window only when the bar is on in the settings.
void onboarding_libera_fora(LiberacaoDoDitado& liberacao, lib::GuardaDaConfig& config);

// copiar, copiar_imagem, salvar_imagem, salvar_imagem_em, abrir_url, onboarding_libera_fora.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::sistema
