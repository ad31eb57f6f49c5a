// The hotkey's part of the setup step: registers the dictation combination (falling back to "F8" when the
// stored text is not recognised) and the mode-switch combination, creates the hotkey channel, hands its
// sending end to the key handler, starts the key sources and the hotkey event thread.
//
// Threads: called once, on the main thread, after the shared state exists. The returned value owns the
// sources and the event thread; the shell keeps it for the life of the process. Destroying it stops the
// sources, closes the channel and joins the event thread (its queued messages are handled first).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "hotkey/laco_eventos.hpp"
#include "hotkey/manipulador.hpp"
#include "plataforma/fontes_de_teclas.hpp"
#include "plataforma/teclado.hpp"

namespace vozelo::hotkey {

struct ParametrosDosHotkeys {
  std::string atalho;       // setup's copy of the setting `atalho`
  std::string atalho_modo;  // `atalho_modo`, copied from the settings in force under their lock
  plataforma::IniciarFontes iniciar_fontes;
  std::shared_ptr<plataforma::TecladoSimulado> teclado;
  const std::atomic<bool>* apresentacao_pendente = nullptr;  // process-wide; outlives everything
};

class HotkeysEmExecucao {
 public:
  HotkeysEmExecucao(std::shared_ptr<CanalHotkey> canal, std::unique_ptr<plataforma::FontesDeTeclas> fontes,
                    std::jthread laco);
  ~HotkeysEmExecucao();
  HotkeysEmExecucao(const HotkeysEmExecucao&) = delete;
  HotkeysEmExecucao& operator=(const HotkeysEmExecucao&) = delete;

 private:
  std::shared_ptr<CanalHotkey> canal_;
  std::unique_ptr<plataforma::FontesDeTeclas> fontes_;
  std::jthread laco_;
};

// On the given handler, which must outlive the returned value.
std::unique_ptr<HotkeysEmExecucao> iniciar_hotkeys(ManipuladorDeTeclas& manipulador, ParametrosDosHotkeys p,
                                                   DependenciasDoLaco laco);

}  // namespace vozelo::hotkey
