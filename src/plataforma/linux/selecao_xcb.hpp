// The few XCB steps every owner of an X selection repeats, for the clipboard's keeper process (which links
// XCB alone) and the tests' stand-ins: an atom by name, a hidden window to own a selection from and receive
// properties on, who owns a selection now, and the answer to a request.
//
// Threads: plain functions on a connection the caller owns and serialises.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string_view>

#include "plataforma/linux/conexao_xcb.hpp"

namespace vozelo::plataforma::linux {

// The atom of a name; XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t atomo_de(xcb_connection_t* c, std::string_view nome) {
  RespostaXcb<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(nome.size()), nome.data()), nullptr));
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A 1×1 input-only window on the first screen's root, told of changes to its own properties.
inline xcb_window_t janela_de_selecao(xcb_connection_t* c) {
  const xcb_screen_t* tela = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t janela = xcb_generate_id(c);
  const std::uint32_t mascara = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, janela, tela->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    tela->root_visual, XCB_CW_EVENT_MASK, &mascara);
  return janela;
}

// The window that owns the selection now; XCB_WINDOW_NONE when none does or the server does not answer.
inline xcb_window_t dono_da_selecao(xcb_connection_t* c, xcb_atom_t selecao) {
  RespostaXcb<xcb_get_selection_owner_reply_t> r(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selecao), nullptr));
  return r ? r->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// Tells the requestor its request is answered: in `propriedade` of its window, or refused (XCB_ATOM_NONE).
// Not flushed.
inline void responder_ao_pedido(xcb_connection_t* c, const xcb_selection_request_event_t& p,
                                xcb_atom_t propriedade) {
  xcb_selection_notify_event_t n{};
  n.response_type = XCB_SELECTION_NOTIFY;
  n.time = p.time;
  n.requestor = p.requestor;
  n.selection = p.selection;
  n.target = p.target;
  n.property = propriedade;
  xcb_send_event(c, 0, p.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
}

}  // namespace vozelo::plataforma::linux
