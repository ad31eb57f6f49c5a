// Images the pages hand over as base64 text (the share card, a copied picture): the text's decoding with a
// reason for every refusal, and the reading of the bytes as a PNG or BMP picture under the same bounds as
// the profile picture (decoded size first, then the declared dimensions before any pixel memory). Pure
// functions; any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "plataforma/area_de_transferencia.hpp"

namespace vozelo::sistema {

// The bytes of standard base64 text (the RFC 4648 alphabet, canonical "=" padding), white space trimmed from
// both ends only. Failure: the decoder's reason, in Portuguese, without a prefix. A text whose bytes would
// pass the profile picture's size bound is refused before it is decoded.
std::expected<std::string, std::string> decodificar_base64_da_pagina(std::string_view texto);

// True when the bytes start with the PNG signature.
bool parece_png(std::string_view bytes);

// The picture as 8-bit RGBA pixels. Failure: the reader's reason (unknown format, dimensions past the
// bound, damaged or truncated content).
std::expected<plataforma::ImagemRgba, std::string> ler_imagem_rgba(std::string_view bytes);

}  // namespace vozelo::sistema
