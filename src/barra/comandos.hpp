// The bar's page commands: barra_area, barra_repousa, barra_pintou, barra_ajustar, barra_fixar_posicao and
// ler_perfil_barra, and their registration (barra/registro_de_comandos.cpp). Synchronous, main thread; the work
// they start runs later on the main loop and none of them waits for it. A missing bar window is null, never
// a rejection.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "barra/barra.hpp"
#include "barra/geometria.hpp"
#include "barra/perfil.hpp"
#include "base/protegido.hpp"
#include "base/registro.hpp"
#include "estilos/estilo.hpp"
#include "lib/config.hpp"
#include "lib/fornecidos.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::barra {

// The primary monitor's work area as the page sees it (physical pixels).
struct AreaDaBarra {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t largura = 0;
  std::uint32_t altura = 0;
  bool operator==(const AreaDaBarra&) const = default;
};

std::optional<AreaDaBarra> barra_area(Barra& barra);
void barra_repousa(Barra& barra);
// Starts the replacement of the window when the paint came too late. The page's render time arrives
// unsigned; beyond the signed range it is logged as the largest signed value.
void barra_pintou(Barra& barra, std::uint32_t ms);
// Nothing while the bar is switched off in the settings.
void barra_ajustar(Barra& barra, const base::Protegido<lib::Config>& config, bool ligar);
// Stores the window's position as anchor "livre" through the settings commit and answers [x, y]; a window
// left partly off every monitor is first moved whole onto the one it overlaps most. When the
// file cannot be written the settings stay as they were and the write's failure text rejects the call.
std::expected<std::optional<std::pair<std::int32_t, std::int32_t>>, std::string> barra_fixar_posicao(
    Barra& barra, const lib::MudancaDaConfig& config);
// Takes the settings lock, then the styles lock (the one nesting these commands have).
PerfilBarra ler_perfil_barra(const base::Protegido<lib::Config>& config,
                             const base::Protegido<estilos::ListaDeEstilos>& estilos);

// The bar's commands over the supplied bar (`std::shared_ptr<Barra>&`: null in a program without windows, when
// every one but ler_perfil_barra answers as for a missing window), settings, their commit and styles.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::barra

template <>
struct vozelo::base::json::Descricao<vozelo::barra::AreaDaBarra> {
  using A = vozelo::barra::AreaDaBarra;
  static constexpr auto campos = std::tuple{campo("x", &A::x), campo("y", &A::y), campo("largura", &A::largura),
                                            campo("altura", &A::altura)};
};
