// Simulated keys on X11 through the XTEST extension, on an XCB connection of its own: the paste keystroke
// it is given (Ctrl+V, Ctrl+Shift+V or Shift+Insert) and Esc. Each key event is a checked request, so a refused one fails the call at once;
// every key pressed before it is released again before the call returns. The keys down are the server's
// keymap (QueryKeymap), named by the unshifted symbol of each keycode.
//
// Each key is the keycode that types its symbol in the keyboard group in force, read from the map at each
// call (layouts and options change while the program runs). A layout with no such key for the letter (a
// Cyrillic or Greek one alone, or a second group in force without Latin letters) gets it on a keycode no
// key uses, mapped for the keystroke and cleared again `espera_do_emprestimo` later: a toolkit reads the
// changed map only when it handles the key, so it must still be there then.
//
// Threads: any thread; one lock around the connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "plataforma/injetor_de_teclas.hpp"

struct xcb_connection_t;

namespace vozelo::plataforma::linux {

class ConexaoXcb;

// One key of a keystroke: its keycode and its name for the failure text.
struct TeclaDoGesto {
  std::uint8_t codigo;
  const char* nome;
};

// Sends a keystroke: each key pressed in order, then released in reverse order. `enviar` sends one event
// (code, pressed?) and says why it failed. On the first failure the keys still down are released (their own
// failures ignored) and that failure is returned.
// The keycode whose symbol at the first level of keyboard group `grupo` (0-based) is `keysym`, in a core
// keyboard map (`por_tecla` symbols per keycode from `primeiro`); a key with a single group types it in
// every group.
std::optional<std::uint8_t> codigo_que_digita(std::span<const std::uint32_t> simbolos, int por_tecla,
                                              std::uint8_t primeiro, unsigned grupo, unsigned keysym);

std::expected<void, std::string> enviar_gesto(
    std::span<const TeclaDoGesto> teclas,
    const std::function<std::expected<void, std::string>(std::uint8_t, bool)>& enviar);

class InjetorXTest final : public InjetorDeTeclas {
 public:
  explicit InjetorXTest(std::chrono::milliseconds espera_do_emprestimo = std::chrono::milliseconds(300));
  ~InjetorXTest() override;
  InjetorXTest(const InjetorXTest&) = delete;
  InjetorXTest& operator=(const InjetorXTest&) = delete;

  std::expected<void, FalhaDeTecla> colar(AtalhoDeColar atalho) override;
  std::expected<void, FalhaDeTecla> esc() override;
  std::expected<std::vector<std::uint32_t>, FalhaDeTecla> seguradas(std::span<const std::uint32_t> teclas) override;
  std::expected<void, FalhaDeTecla> soltar(std::span<const std::uint32_t> teclas) override;

 private:
  // The connection, with XTEST there; with the lock held.
  std::expected<xcb_connection_t*, FalhaDeTecla> com_xtest();
  // One key event, checked; `nome` names the key in the failure text.
  std::expected<void, std::string> enviar(xcb_connection_t* c, std::uint8_t codigo, bool baixa, const char* nome);
  std::expected<void, FalhaDeTecla> tocar(std::span<const unsigned> keysyms, std::span<const char* const> nomes);
  // Maps `keysym` on the unused keycode (0: clears it); false when the server refused.
  static bool emprestar(xcb_connection_t* c, std::uint8_t codigo, int por_tecla, unsigned keysym);

  std::chrono::milliseconds espera_do_emprestimo_;

  std::mutex trava_;
  std::unique_ptr<ConexaoXcb> x_;
};

}  // namespace vozelo::plataforma::linux
