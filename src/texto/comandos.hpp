// The page command of the text chain, `testar_texto`: a typed phrase through a dictation's clean-up (the
// chain, then the dictionary corrections, then the text shortcuts). Synchronous: main thread.
#pragma once

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::texto {

void registrar_comandos_do_texto(lib::Despachante& despachante);

}  // namespace vozelo::texto
