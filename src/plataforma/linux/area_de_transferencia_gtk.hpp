// The clipboard's text and images on GTK (the CLIPBOARD selection, and the text of PRIMARY; an image is offered in every format
// GdkPixbuf can write, PNG first). GTK's clipboard lives on the main loop: the text
// written is offered from there, and only when another program asks for it (X11 sends the bytes at the
// paste, not at the write), so the loop must keep running after a write. A text write succeeds only once the
// X server names this program as the selection's owner (asked over GTK's connection, after the claim), and
// each answer GTK gives for the latest text is counted, so the paste can tell when its target has asked.
// Whatever is written is marked storable: when the program ends, GTK's application hands it to the
// desktop's clipboard manager (SAVE_TARGETS), so the clipboard does not empty with the program.
//
// A caller on another thread posts the read or the write to the main loop (`Aplicacao::postar`) and waits
// for the answer at most `limite`; a post the loop drops (it has ended) answers at once. A caller on the main
// thread runs inline (a read of another program's selection runs a nested loop until it answers) and never
// waits on a worker. A call marked as from another thread that is in fact made on the main loop runs inline
// too, rather than wait for itself.
//
// Threads: any; GTK is only touched on the main thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "plataforma/aplicacao.hpp"
#include "plataforma/area_de_transferencia.hpp"

namespace vozelo::plataforma::linux {

// Text writes counted from 1, and the number of the latest one whose text GTK handed to a program that asked.
struct EntregasDoTexto {
  std::atomic<std::uint64_t> escrita{0};
  std::atomic<std::uint64_t> servida{0};
};

class AreaDeTransferenciaGtk final : public AreaDeTransferencia {
 public:
  explicit AreaDeTransferenciaGtk(Aplicacao& laco, std::chrono::milliseconds limite = std::chrono::seconds(2));

  std::expected<std::string, std::string> ler_texto(Chamador chamador) override;
  std::expected<void, std::string> escrever_texto(std::string_view texto, Chamador chamador) override;
  std::expected<void, std::string> escrever_imagem(const ImagemRgba& imagem, Chamador chamador) override;
  bool texto_ja_servido() const override;
  std::expected<std::string, std::string> ler_primaria(Chamador chamador) override;
  std::expected<void, std::string> escrever_primaria(std::string_view texto, Chamador chamador) override;
  bool primaria_ja_servida() const override;

 private:
  Aplicacao& laco_;
  std::chrono::milliseconds limite_;
  std::shared_ptr<EntregasDoTexto> entregas_;  // shared with the offers GTK still holds
  std::shared_ptr<EntregasDoTexto> entregas_da_primaria_ = std::make_shared<EntregasDoTexto>();
};

}  // namespace vozelo::plataforma::linux
