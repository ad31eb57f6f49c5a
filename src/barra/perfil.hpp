// What the bar page needs of the settings (`PerfilBarra`): the hotkey, the mode and its display name, whether
// the bar stays visible while idle, and the theme; built fresh from copies each time and pushed to the pages
// as "vozelo:barra". Pure, except `emitir_barra`; any thread, no lock held.
#pragma once

#include <string>
#include <tuple>

#include "base/registro.hpp"
#include "estilos/estilo.hpp"
#include "lib/config.hpp"
#include "lib/eventos.hpp"
#include "plataforma/eventos.hpp"

namespace vozelo::barra {

inline constexpr lib::Evento kEventoDaBarra = "vozelo:barra";

struct PerfilBarra {
  std::string atalho;
  std::string modo;
  std::string modo_rotulo;
  bool sempre = true;
  std::string tema;
  bool operator==(const PerfilBarra&) const = default;
};

// The label is the name of the first style whose id is the settings' mode, byte for byte; the mode itself
// when no style has that id.
PerfilBarra perfil_da_barra(const lib::Config& config, const estilos::ListaDeEstilos& estilos);

// The compact JSON text, keys in declared order.
std::string serializar_perfil_barra(const PerfilBarra& perfil);

// Pushes the profile to every window; a failure is dropped (the page keeps its last profile).
void emitir_barra(plataforma::DestinoDeEventos& destino, const PerfilBarra& perfil);

}  // namespace vozelo::barra

template <>
struct vozelo::base::json::Descricao<vozelo::barra::PerfilBarra> {
  using P = vozelo::barra::PerfilBarra;
  static constexpr auto campos = std::tuple{
      campo("atalho", &P::atalho), campo("modo", &P::modo), campo("modo_rotulo", &P::modo_rotulo),
      campo("sempre", &P::sempre), campo("tema", &P::tema)};
};
