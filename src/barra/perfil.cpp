// The bar profile (see barra/perfil.hpp).
#include "barra/perfil.hpp"

#include "lib/eventos.hpp"

namespace vozelo::barra {

PerfilBarra perfil_da_barra(const lib::Config& config, const estilos::ListaDeEstilos& estilos) {
  const estilos::Estilo* e = estilos::estilo_por_id(estilos, config.modo);
  // The values are positional and must follow the field order of `PerfilBarra`; most are strings,
  // so a swap would still compile.
  return PerfilBarra{config.atalho, config.modo, e ? e->nome : config.modo, config.barra_sempre, config.tema};
}

std::string serializar_perfil_barra(const PerfilBarra& perfil) {
  return base::json::compacto(base::json::Conversor<PerfilBarra>::escrever(perfil));
}

void emitir_barra(plataforma::DestinoDeEventos& destino, const PerfilBarra& perfil) {
  // Exceptions from building or sending the event end here, so callers need no handler of their
  // own.
  try {
    lib::emitir_valor(destino, kEventoDaBarra, perfil);
  } catch (...) {
  }
}

}  // namespace vozelo::barra
