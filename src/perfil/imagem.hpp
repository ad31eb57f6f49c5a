// A picture from outside re-encoded as PNG: decoded by the shared decoder (perfil/decodificador.hpp, with its
// bounds), written back by stb's PNG writer. Any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "perfil/decodificador.hpp"

namespace vozelo::perfil {

enum class FalhaDeImagem { nao_e_imagem, codificacao };

// The picture re-encoded as PNG. `nao_e_imagem`: unknown format, damaged or truncated content, or past the
// decoder's bounds; `codificacao` with the encoder's text in `detalhe`.
std::expected<std::string, FalhaDeImagem> para_png(std::string_view bytes, std::string* detalhe = nullptr);

}  // namespace vozelo::perfil
