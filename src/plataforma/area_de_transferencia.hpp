// The system clipboard, text only: read the current text, replace it with a text.
//
// Threads: the clipboard belongs to the main loop (GTK serves the selection from there when another program
// asks for it). Each call says where it is made from:
//   - `Chamador::outra_linha` (a worker, the dictation's completion, a restore task): the port posts the
//     operation to the main loop and waits for its answer, at most about 2 s (a loop that does not answer in
//     time is a failure). The caller must hold no lock that the main thread may wait for.
//   - `Chamador::linha_principal` (a synchronous page command): the port runs it inline and never waits on
//     another thread.
//
// `ler_texto` fails when the clipboard holds no text (empty, an image...) or its owner does not answer;
// `escrever_texto` fails when the text cannot be offered. The failure is a short system text.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace vozelo::plataforma {

enum class Chamador { outra_linha, linha_principal };

class AreaDeTransferencia {
 public:
  virtual ~AreaDeTransferencia() = default;
  virtual std::expected<std::string, std::string> ler_texto(Chamador chamador) = 0;
  virtual std::expected<void, std::string> escrever_texto(std::string_view texto, Chamador chamador) = 0;
};

}  // namespace vozelo::plataforma
