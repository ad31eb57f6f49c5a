/*
 * Brings the hotkey machinery up in dependency order and takes it down in reverse. The handler
 * gets its combinations, keyboard and channel before the key sources start, so the first key
 * already finds everything in place.
 */
#include "hotkey/iniciar.hpp"

#include <fmt/format.h>

#include <utility>

#include "lib/diario.hpp"

namespace vozelo::hotkey {

HotkeysEmExecucao::HotkeysEmExecucao(std::shared_ptr<CanalHotkey> canal,
                                     std::unique_ptr<plataforma::FontesDeTeclas> fontes, std::jthread laco)
    : canal_(std::move(canal)), fontes_(std::move(fontes)), laco_(std::move(laco)) {}

HotkeysEmExecucao::~HotkeysEmExecucao() {
  // The order matters. Stopping the sources first ends the supply of keys, and closing the channel
  // lets the event loop return once it is drained; joining before the close would wait forever.
  fontes_.reset();
  if (canal_) canal_->fechar();
  if (laco_.joinable()) laco_.join();
}

std::unique_ptr<HotkeysEmExecucao> iniciar_hotkeys(ManipuladorDeTeclas& manipulador, ParametrosDosHotkeys p,
                                                   DependenciasDoLaco laco) {
  const auto registrar = [&](const std::string& linha) { lib::registrar(laco.registrar, linha); };
  if (!manipulador.definir_atalho(p.atalho)) {
    registrar(fmt::format("[atalho] formato nao reconhecido: {}, caindo pro padrao", lib::texto_de_fora(p.atalho)));
    (void)manipulador.definir_atalho("F8");
  }
  if (!p.atalho_modo.empty() && !manipulador.definir_atalho_modo(p.atalho_modo))
    registrar(fmt::format("[atalho] o de trocar modo nao serve ({}), ficando sem", lib::texto_de_fora(p.atalho_modo)));

  manipulador.ligar_teclado(std::move(p.teclado));
  manipulador.ligar_apresentacao(p.apresentacao_pendente);
  auto canal = std::make_shared<CanalHotkey>();
  (void)manipulador.ligar_canal(canal);
  std::unique_ptr<plataforma::FontesDeTeclas> fontes;
  if (p.iniciar_fontes)
    fontes = p.iniciar_fontes([&manipulador](std::uint32_t tecla, bool baixa) { manipulador.tratar_tecla(tecla, baixa); });
  // The thread gets its own share of the channel, and the other share moves into the returned
  // object, which needs it to close the channel.
  auto thread = iniciar_laco_eventos_hotkey(canal, std::move(laco));
  return std::make_unique<HotkeysEmExecucao>(std::move(canal), std::move(fontes), std::move(thread));
}

}  // namespace vozelo::hotkey
