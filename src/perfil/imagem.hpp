// The picture decoder and encoder: PNG and BMP only, recognised from the content; the declared dimensions
// are checked before any pixel memory is taken, and every allocation of the decoder is counted against a
// bound, so a small file that claims a huge image is refused without that memory ever being asked for.
// Any thread (each call has its own count).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace vozelo::perfil {

inline constexpr std::size_t kMemoriaDoDecodificador = 536'870'912;  // 512 MiB

enum class FalhaDeImagem { nao_e_imagem, codificacao };

// The picture re-encoded as PNG. `nao_e_imagem`: unknown format, damaged content, or more memory than the
// bound; `codificacao` with the encoder's text in `detalhe`.
std::expected<std::string, FalhaDeImagem> para_png(std::string_view bytes, std::string* detalhe = nullptr);

// The largest single allocation the decoder asked for in this thread's last `para_png` (for tests).
std::size_t maior_pedido_do_decodificador();

}  // namespace vozelo::perfil
