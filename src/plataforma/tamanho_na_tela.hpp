// How big a resizable window opens: the size its page wants and the smallest it can take, in page pixels,
// kept inside the work area of the monitor it opens on at that monitor's scale (the desktop's font DPI
// included), less room for the window manager's frame. A desktop set to 150 % on a 1280 × 800 screen has
// no room for a 980 × 700 page: the window takes what there is and its page lays out in that. Pure.
#pragma once

#include <optional>

#include "plataforma/janelas.hpp"

namespace vozelo::plataforma {

struct TamanhoNaTela {
  Tamanho inicial;  // page pixels
  Tamanho minimo;   // page pixels, never above `inicial`
  bool operator==(const TamanhoNaTela&) const = default;
};

// What a window manager's frame takes around a window at most (title bar and borders), in page pixels.
inline constexpr Tamanho kFolgaDaMoldura{16, 48};

// `desejado` and `minimo` in page pixels; no monitor known: both as given.
TamanhoNaTela tamanho_na_tela(Tamanho desejado, Tamanho minimo, const std::optional<Monitor>& monitor);

}  // namespace vozelo::plataforma
