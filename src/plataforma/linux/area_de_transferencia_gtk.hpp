// The clipboard on GTK (the CLIPBOARD selection, and PRIMARY for the terminals that paste it; an image is
// offered in every format GdkPixbuf can write, PNG first). GTK's clipboard lives on the main loop: what is
// written is offered from there, and only when another program asks for it (X11 sends the bytes at the
// paste, not at the write), so the loop must keep running after a write. A write succeeds only once the X
// server names this program as the selection's owner (asked over GTK's connection, after the claim).
//
// The user's content is read form by form (every target the owner lists, bounded as `ConteudoDaArea` says;
// GTK follows the owner's incremental transfers) and offered back form by form, with the types it had. A
// dictated text carries the mark managers honour (`x-kde-passwordManagerHint`), and each request for it is
// told by who asks: the X server gives every client its own range of window ids, so the requestor window of
// a request and the paste's target window belong to the same program when their ids fall in the same range,
// or when the server says (X-Resource) both clients are of one process: a program may ask from a connection
// of its own for the clipboard (alacritty's does), not the one of its windows.
// A clipboard manager reading the new content is another program, and does not end the paste's wait.
// PRIMARY follows the same rules for the dictated text, each selection with its own bookkeeping; the user's
// PRIMARY is read and given back as text (a selection of text is what terminals and editors put there).
//
// Nothing is marked storable for GTK's own hand-over at shutdown, which waits up to 10 s for a manager that
// may never answer. Instead `guardar_ao_sair` (main thread, as the program ends) hands what the program
// still owns of CLIPBOARD to a small process of ours (`vozelo-guarda-area`, next to the program), which
// takes the clipboard, offers it to the desktop's clipboard manager and serves it until another program
// takes the clipboard or the display closes. The program waits for it at most `kEsperaDaGuarda`.
//
// A caller on another thread posts the read or the write to the main loop (`Aplicacao::postar`) and waits
// for the answer at most `limite` (a read of the user's content: at most `limite` with nothing arriving, so
// a large copy that is still coming in is not cut off); a post the loop drops (it has ended) answers at once. A caller on the main
// thread runs inline (a read of another program's selection runs a nested loop until it answers) and never
// waits on a worker. A call marked as from another thread that is in fact made on the main loop runs inline
// too, rather than wait for itself.
//
// Threads: any; GTK is only touched on the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "plataforma/aplicacao.hpp"
#include "plataforma/area_de_transferencia.hpp"

namespace vozelo::plataforma::linux {

inline constexpr std::chrono::milliseconds kEsperaDaGuarda{500};

// Who has been handed the latest dictated text: the id ranges of the clients that asked for it and their
// processes, and whether another program took the clipboard from it.
struct EntregasDoDitado {
  mutable std::mutex m;
  std::uint64_t numero = 0;  // of the latest dictated text written, from 1
  std::vector<std::uint32_t> clientes;
  std::vector<std::uint32_t> processos;
  // The process of the window asked about last (a window, its process id or 0: not known).
  mutable std::pair<std::uint32_t, std::uint32_t> processo_do_alvo{0, 0};
  bool substituido = false;
  std::uint32_t mascara = 0;  // the part of a window id within its client's range; 0: not known
};

class AreaDeTransferenciaGtk final : public AreaDeTransferencia {
 public:
  explicit AreaDeTransferenciaGtk(Aplicacao& laco, std::chrono::milliseconds limite = std::chrono::seconds(2),
                                  std::filesystem::path guarda = {});

  std::expected<std::string, std::string> ler_texto(Chamador chamador) override;
  std::expected<void, std::string> escrever_texto(std::string_view texto, Chamador chamador) override;
  std::expected<void, std::string> escrever_imagem(const ImagemRgba& imagem, Chamador chamador) override;
  std::expected<ConteudoDaArea, std::string> ler_conteudo(Chamador chamador) override;
  std::expected<void, std::string> escrever_conteudo(const ConteudoDaArea& conteudo, Chamador chamador) override;
  std::expected<void, std::string> escrever_ditado(std::string_view texto, Chamador chamador) override;
  EntregaDoDitado entrega_do_ditado(IdDeJanela alvo) const override;
  std::expected<std::string, std::string> ler_primaria(Chamador chamador) override;
  std::expected<void, std::string> escrever_primaria(std::string_view texto, Chamador chamador) override;
  std::expected<void, std::string> escrever_ditado_na_primaria(std::string_view texto, Chamador chamador) override;
  EntregaDoDitado entrega_do_ditado_na_primaria(IdDeJanela alvo) const override;

  // Main thread, once the loop has ended. Answers whether something was handed over; a failure says why the
  // content could not be kept.
  std::expected<bool, std::string> guardar_ao_sair();

 private:
  Aplicacao& laco_;
  std::chrono::milliseconds limite_;
  std::filesystem::path guarda_;
  // Shared with the offers GTK still holds; one per selection.
  std::shared_ptr<EntregasDoDitado> entregas_;
  std::shared_ptr<EntregasDoDitado> entregas_da_primaria_;
};

}  // namespace vozelo::plataforma::linux
