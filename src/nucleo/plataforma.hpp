// The platform facilities the program runs on, held once by the application handle (`Aplicativo::plataforma`)
// and handed over whole by the start-up. Each is null (or empty) where the program runs without it: tests,
// the dispatch host. Set before the handle is shared; each facility follows its own thread contract.
#pragma once

#include <memory>

#include "plataforma/ambiente.hpp"
#include "plataforma/area_de_transferencia.hpp"
#include "plataforma/captura.hpp"
#include "plataforma/dialogos.hpp"
#include "plataforma/fontes_de_teclas.hpp"
#include "plataforma/flac.hpp"
#include "plataforma/http.hpp"
#include "plataforma/inicio_automatico.hpp"
#include "plataforma/injetor_de_teclas.hpp"
#include "plataforma/janela_em_foco.hpp"
#include "plataforma/midia.hpp"
#include "plataforma/protecao.hpp"
#include "plataforma/som.hpp"
#include "plataforma/teclado.hpp"

namespace vozelo::nucleo {

struct Plataforma {
  // The backend client's facilities; null: no backend.
  std::shared_ptr<plataforma::ClienteHttp> cliente_http;
  std::shared_ptr<plataforma::ProtecaoDeSessao> protecao_de_sessao;
  // The audio facilities; null: no audio (the encoder null: uploads stay WAV).
  std::shared_ptr<plataforma::Captador> captador;
  std::shared_ptr<plataforma::CodificadorFlac> flac;
  // The hotkey's facilities: the key sources (empty: none), the Ctrl tap (null: none).
  plataforma::IniciarFontes iniciar_fontes;
  std::shared_ptr<plataforma::TecladoSimulado> teclado;
  // The cue player (null: no cues); there is no process-wide player.
  std::shared_ptr<plataforma::TocadorDeSom> tocador;
  // The dictation's facilities: foreground window, paste keys, clipboard, media sessions (null: none).
  std::shared_ptr<plataforma::JanelaEmFoco> janela_em_foco;
  std::shared_ptr<plataforma::InjetorDeTeclas> injetor;
  std::shared_ptr<plataforma::AreaDeTransferencia> area_de_transferencia;
  std::shared_ptr<plataforma::SessoesDeMidia> midia;
  // The shell's facilities for the pages: the native save dialog (main thread), start with the session, the
  // user's desktop (browser, downloads folder); null: none.
  std::shared_ptr<plataforma::DialogoDeSalvar> dialogo;
  std::shared_ptr<plataforma::InicioAutomatico> inicio_automatico;
  std::shared_ptr<plataforma::AmbienteDoUsuario> ambiente;
};

}  // namespace vozelo::nucleo
