// Serialises an event's payload once and hands it to the windows (see lib/eventos.hpp).
#include "lib/eventos.hpp"

namespace vozelo::lib {

void emitir(plataforma::DestinoDeEventos& destino, Evento evento, const base::json::Valor& dados) {
  try {
    destino.entregar(evento.nome(), base::json::compacto(dados));
  } catch (...) {
    // A failed delivery is the sender's to ignore.
  }
}

}  // namespace vozelo::lib
