// Where the bar goes: its size at a monitor's scale and the top-left corner for an anchor on the primary
// monitor's work area, in physical pixels. Products are truncated toward zero into signed 32 bits,
// saturating at the limits (a scale that is not a number gives 0); sums saturate the same way. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/janelas.hpp"

namespace vozelo::barra {

inline constexpr std::string_view kRotuloDaBarra = "barra";
inline constexpr int kLarguraLogica = 392;
inline constexpr int kAlturaLogica = 112;
inline constexpr int kMargemLogica = 10;
inline constexpr std::string_view kAncoraLivre = "livre";

// `logico` × `escala` truncated toward zero, saturating at the limits of int32; NaN gives 0.
std::int32_t escalar(int logico, double escala);

struct MedidasDaBarra {
  std::int32_t largura = 0;
  std::int32_t altura = 0;
  std::int32_t margem = 0;
  bool operator==(const MedidasDaBarra&) const = default;
};

MedidasDaBarra medidas_da_barra(double escala);

// The corner for the anchor on the monitor's work area. Ids are compared byte for byte; an unknown id (and
// "livre", which has no place on the area) gives the bottom centre.
plataforma::Posicao posicao_na_area(std::string_view ancora, const plataforma::Monitor& monitor);

// The saved position of the settings: present when either coordinate is not 0.
std::optional<plataforma::Posicao> posicao_salva(std::int32_t x, std::int32_t y);

// The corner that puts a window of `tamanho` at `p` whole on the monitor it overlaps most (the nearest one
// when it overlaps none), moved as little as possible; a window larger than the monitor keeps its top-left
// corner on it. `p` itself when no monitor is known.
plataforma::Posicao dentro_de_um_monitor(plataforma::Posicao p, plataforma::Tamanho tamanho,
                                         std::span<const plataforma::Retangulo> monitores);

// Where `posicionar_barra` moves the window: for "livre", the saved position when there is one and the bar
// there (`tamanho`; unknown: the bar's size at the primary monitor's scale) overlaps one of the monitors,
// pulled whole onto it (an empty list, a failed query, trusts it); otherwise the anchor's corner on the
// primary monitor (the default anchor for a "livre" position on no monitor); none when the primary monitor
// is unknown.
std::optional<plataforma::Posicao> destino_da_barra(std::string_view ancora, std::optional<plataforma::Posicao> salva,
                                                    const std::optional<plataforma::Monitor>& principal,
                                                    std::span<const plataforma::Retangulo> monitores,
                                                    std::optional<plataforma::Tamanho> tamanho = std::nullopt);

}  // namespace vozelo::barra
