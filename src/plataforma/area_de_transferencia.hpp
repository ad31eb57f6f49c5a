// The system clipboard: read the current text, replace it with a text or with an image.
//
// Threads: the clipboard belongs to the main loop (GTK serves the selection from there when another program
// asks for it). Each call says where it is made from:
//   - `Chamador::outra_linha` (a worker, the dictation's completion, a restore task): the port posts the
//     operation to the main loop and waits for its answer, at most about 2 s (a loop that does not answer in
//     time is a failure, and a write it fails never happens later; a write the loop has already begun is
//     waited for). The caller must hold no lock that the main thread may wait for.
//   - `Chamador::linha_principal` (a synchronous page command): the port runs it inline and never waits on
//     another thread.
//
// `ler_texto` fails when the clipboard holds no text (empty, an image...) or its owner does not answer;
// `escrever_texto` and `escrever_imagem` fail when the content cannot be offered. The failure is a short
// system text. A successful `escrever_texto` means the clipboard is ours with that text: another program that
// asks from then on is answered with it (a paste keystroke sent afterwards must not find the old owner).
//
// `texto_ja_servido` (any thread, never waits) tells whether the text of the latest `escrever_texto` has been
// handed to a program that asked for it; the paste waits for that before it gives the user's text back, as
// a slow target may ask long after the keystroke. A clipboard that cannot tell says yes.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vozelo::plataforma {

enum class Chamador { outra_linha, linha_principal };

// 8-bit RGBA pixels, rows top down, no padding: `pixels.size() == largura * altura * 4`.
struct ImagemRgba {
  std::uint32_t largura = 0;
  std::uint32_t altura = 0;
  std::vector<std::uint8_t> pixels;
};

class AreaDeTransferencia {
 public:
  virtual ~AreaDeTransferencia() = default;
  virtual std::expected<std::string, std::string> ler_texto(Chamador chamador) = 0;
  virtual std::expected<void, std::string> escrever_texto(std::string_view texto, Chamador chamador) = 0;
  virtual bool texto_ja_servido() const { return true; }
  // Replaces the content with the image (offered as the desktop's image types). A clipboard that cannot
  // hold images says so.
  virtual std::expected<void, std::string> escrever_imagem(const ImagemRgba&, Chamador) {
    return std::unexpected(std::string("esta área de transferência não aceita imagens"));
  }

  // The selected text (X11's PRIMARY selection), which the xterm family pastes with Shift+Insert: read and
  // replace it, and whether its latest text was handed out, with the contract of the clipboard's text. A
  // system without it says so.
  virtual std::expected<std::string, std::string> ler_primaria(Chamador) {
    return std::unexpected(std::string(kSemPrimaria));
  }
  virtual std::expected<void, std::string> escrever_primaria(std::string_view, Chamador) {
    return std::unexpected(std::string(kSemPrimaria));
  }
  virtual bool primaria_ja_servida() const { return true; }
  static constexpr std::string_view kSemPrimaria = "este sistema não tem seleção primária";
};

}  // namespace vozelo::plataforma
