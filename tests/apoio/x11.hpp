// X11 facts a test waits for, read over a short XCB connection of its own.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vozelo::teste {

// Whether an EWMH window manager runs: the root names a check window that names itself. A manager that was
// killed leaves the root's property behind, naming a window that is gone: that is no manager.
inline bool ha_gerenciador_de_janelas() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool ha = false;
  if (xcb_connection_has_error(c) == 0) {
    const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* nome = "_NET_SUPPORTING_WM_CHECK";
    auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(nome)), nome),
                                    nullptr);
    const auto nomeada_por = [&](xcb_window_t janela) -> xcb_window_t {
      auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, janela, a->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      xcb_window_t nomeada = XCB_WINDOW_NONE;
      if (r && xcb_get_property_value_length(r) == 4) std::memcpy(&nomeada, xcb_get_property_value(r), 4);
      std::free(r);
      return nomeada;
    };
    if (a) {
      const xcb_window_t verificacao = nomeada_por(raiz);
      ha = verificacao != XCB_WINDOW_NONE && nomeada_por(verificacao) == verificacao;
      std::free(a);
    }
  }
  xcb_disconnect(c);
  return ha;
}

// The keycodes down on the display now (empty when it does not answer).
inline std::vector<std::uint8_t> teclas_abaixo() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  std::vector<std::uint8_t> abaixo;
  if (xcb_connection_has_error(c) == 0) {
    if (auto* r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr)) {
      for (unsigned k = 8; k < 256; ++k)
        if (r->keys[k / 8] & (1u << (k % 8))) abaixo.push_back(static_cast<std::uint8_t>(k));
      std::free(r);
    }
  }
  xcb_disconnect(c);
  return abaixo;
}

}  // namespace vozelo::teste
