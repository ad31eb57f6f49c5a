// One XCB connection to the display of $DISPLAY, for the foreground-window probe and the simulated keys.
//
// XCB answers each request's error with its own reply, so a window that has gone between two requests is an
// ordinary "nothing" here, never a process-wide error handler's business. A connection the server dropped is
// opened again on the next use.
//
// Threads: not thread-safe; each owner serialises its calls (one lock around its connection).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vozelo::plataforma::linux {

// A reply of XCB, freed with free().
template <class T>
struct LiberarComFree {
  void operator()(T* p) const noexcept { std::free(p); }
};
template <class T>
using RespostaXcb = std::unique_ptr<T, LiberarComFree<T>>;

// A property's value: its type, its format (8, 16 or 32) and its bytes.
struct Propriedade {
  xcb_atom_t tipo = XCB_ATOM_NONE;
  std::uint8_t formato = 0;
  std::string bytes;
};

class ConexaoXcb {
 public:
  ConexaoXcb() = default;
  ~ConexaoXcb();
  ConexaoXcb(const ConexaoXcb&) = delete;
  ConexaoXcb& operator=(const ConexaoXcb&) = delete;

  // The live connection (opened now when there is none or the old one broke); null when the display
  // cannot be reached.
  xcb_connection_t* conexao();
  xcb_window_t raiz() const { return raiz_; }

  // The atom of a name (cached; XCB_ATOM_NONE when the server does not answer).
  xcb_atom_t atomo(std::string_view nome);

  // A window's property, at most `maximo` bytes of it; nothing when the window is gone or has no such
  // property. `tipo` XCB_ATOM_ANY takes any type.
  std::optional<Propriedade> propriedade(xcb_window_t janela, xcb_atom_t nome, xcb_atom_t tipo,
                                         std::uint32_t maximo = 64 * 1024);
  // The first 32-bit value of a property of format 32.
  std::optional<std::uint32_t> valor_32(xcb_window_t janela, xcb_atom_t nome, xcb_atom_t tipo);

  // The window's parent; nothing when the window is gone.
  std::optional<xcb_window_t> pai(xcb_window_t janela);
  bool existe(xcb_window_t janela);

 private:
  void fechar();

  xcb_connection_t* c_ = nullptr;
  xcb_window_t raiz_ = XCB_WINDOW_NONE;
  std::map<std::string, xcb_atom_t, std::less<>> atomos_;
};

}  // namespace vozelo::plataforma::linux
