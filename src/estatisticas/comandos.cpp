#include "estatisticas/comandos.hpp"

namespace vozelo::estatisticas {

Resposta ler_estatisticas(const GuardaDeEstatisticas& estatisticas) {
  return estatisticas_lidas(estatisticas.copia());
}

}  // namespace vozelo::estatisticas
