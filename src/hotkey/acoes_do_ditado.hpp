// What the hotkey event thread asks of the dictation: start, release (end the recording and hand it to the
// completion), switch to the next writing style, and re-announce the "recording, hands-free" state. All are
// called on the hotkey event thread and may block it (while the audio thread answers); key messages queue
// meanwhile. They must not throw.
#pragma once

namespace vozelo::hotkey {

class AcoesDoDitado {
 public:
  virtual ~AcoesDoDitado() = default;
  virtual void iniciar_ditado() = 0;
  virtual void soltar_ditado() = 0;
  virtual void trocar_modo_por_atalho() = 0;
  // "vozelo:estado" with state "gravando", no text, no error, no milliseconds and `travado` true.
  virtual void emitir_estado_travado() = 0;
};

}  // namespace vozelo::hotkey
