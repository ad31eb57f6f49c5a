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
// The paste keeps the user's whole content and gives it back afterwards, and offers the dictation apart:
//   - `ler_conteudo` reads every form the owner offers (`ConteudoDaArea`, bounded; past the bound only its
//     text, marked `so_texto`); it fails with `kAreaVazia` when the clipboard holds nothing, and with another
//     text when the user's copy is there but cannot be had (no answer, forms refused, past the bound without
//     text): that copy is lost to the paste and the caller says so. A read still receiving a large copy is
//     not cut off by the port's time limit;
//   - `escrever_conteudo` offers those forms back as they were (no mark added);
//   - `escrever_ditado` offers a dictated text with the marks that keep clipboard managers from storing it
//     (`kDicasDoDitado`), and from then on tells the requests of the paste's target from everybody else's;
//   - `entrega_do_ditado(alvo)` (any thread, never waits): whether the text of the latest `escrever_ditado`
//     has been handed to the window `alvo` (a program whose window it is; 0: to any program), or whether
//     another program has taken the clipboard since (then nothing of ours should be written back over
//     theirs). A clipboard manager reading the new content is not the target. A clipboard that cannot tell
//     says "entregue".
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/conteudo_da_area.hpp"
#include "plataforma/janela_em_foco.hpp"

namespace vozelo::plataforma {

enum class Chamador { outra_linha, linha_principal };

enum class EntregaDoDitado { esperando, entregue, substituido };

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
  virtual std::expected<ConteudoDaArea, std::string> ler_conteudo(Chamador chamador) {
    auto texto = ler_texto(chamador);
    if (!texto) return std::unexpected(std::string(kAreaVazia));
    return conteudo_de_texto(*texto);
  }
  virtual std::expected<void, std::string> escrever_conteudo(const ConteudoDaArea& conteudo, Chamador chamador) {
    const auto texto = conteudo.texto();
    if (!texto) return std::unexpected(std::string("esta área de transferência só guarda texto"));
    return escrever_texto(*texto, chamador);
  }
  virtual std::expected<void, std::string> escrever_ditado(std::string_view texto, Chamador chamador) {
    return escrever_texto(texto, chamador);
  }
  virtual EntregaDoDitado entrega_do_ditado(IdDeJanela /*alvo*/) const { return EntregaDoDitado::entregue; }
  // Replaces the content with the image (offered as the desktop's image types). A clipboard that cannot
  // hold images says so.
  virtual std::expected<void, std::string> escrever_imagem(const ImagemRgba&, Chamador) {
    return std::unexpected(std::string("esta área de transferência não aceita imagens"));
  }

  // The selected text (X11's PRIMARY selection), which the xterm family pastes with Shift+Insert, under the
  // clipboard's rules: `ler_primaria` and `escrever_primaria` read and give back the user's text (text only,
  // no mark), `escrever_ditado_na_primaria` offers a dictated text with the managers' mark and from then on
  // tells the target's requests from everybody else's, and `entrega_do_ditado_na_primaria(alvo)` answers as
  // `entrega_do_ditado` does for that text. A system without it says so.
  virtual std::expected<std::string, std::string> ler_primaria(Chamador) {
    return std::unexpected(std::string(kSemPrimaria));
  }
  virtual std::expected<void, std::string> escrever_primaria(std::string_view, Chamador) {
    return std::unexpected(std::string(kSemPrimaria));
  }
  virtual std::expected<void, std::string> escrever_ditado_na_primaria(std::string_view texto, Chamador chamador) {
    return escrever_primaria(texto, chamador);
  }
  virtual EntregaDoDitado entrega_do_ditado_na_primaria(IdDeJanela /*alvo*/) const {
    return EntregaDoDitado::entregue;
  }
  static constexpr std::string_view kSemPrimaria = "este sistema não tem seleção primária";
  static constexpr std::string_view kAreaVazia = "a área de transferência está vazia";
};

}  // namespace vozelo::plataforma
