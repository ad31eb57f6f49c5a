/*
 * Keeps one X server connection, opened at the first request and replaced when found broken, and
 * answers questions about atoms, properties and windows over it. The requests get their connection
 * from conexao and wait for the reply; a failure of any kind comes back as an empty value,
 * XCB_ATOM_NONE or false.
 */
#include "plataforma/linux/conexao_xcb.hpp"

#include <cstdlib>
#include <cstring>

namespace vozelo::plataforma::linux {

ConexaoXcb::~ConexaoXcb() { fechar(); }

void ConexaoXcb::fechar() {
  if (c_) xcb_disconnect(c_);
  c_ = nullptr;
  // The root window and atom numbers belong to the server just left; the next connection may reach
  // one that numbers them differently.
  raiz_ = XCB_WINDOW_NONE;
  atomos_.clear();
}

xcb_connection_t* ConexaoXcb::conexao() {
  if (c_ && xcb_connection_has_error(c_) == 0) return c_;
  fechar();
  int tela = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &tela);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);  // a failed connect still has to be freed
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // xcb_connect gave the preferred screen only as an index, so the list is walked up to it.
  for (int i = 0; i < tela && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) {
    xcb_disconnect(c);
    return nullptr;
  }
  c_ = c;
  raiz_ = it.data->root;
  return c_;
}

xcb_atom_t ConexaoXcb::atomo(std::string_view nome) {
  if (const auto i = atomos_.find(nome); i != atomos_.end()) return i->second;
  xcb_connection_t* c = conexao();
  if (!c) return XCB_ATOM_NONE;
  // The 0 asks the server to create a missing atom, so no atom means a failed request; that is not
  // cached and the next call asks again.
  const auto pedido = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(nome.size()), nome.data());
  RespostaXcb<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, pedido, nullptr));
  if (!r) return XCB_ATOM_NONE;
  atomos_.emplace(std::string(nome), r->atom);
  return r->atom;
}

std::optional<Propriedade> ConexaoXcb::propriedade(xcb_window_t janela, xcb_atom_t nome, xcb_atom_t tipo,
                                                   std::uint32_t maximo) {
  xcb_connection_t* c = conexao();
  if (!c || janela == XCB_WINDOW_NONE || nome == XCB_ATOM_NONE) return std::nullopt;
  // The length goes in 4-byte units, rounded up: a maximo of 10 asks for 3 units, up to 12 bytes,
  // and the resize below cuts back to 10.
  const auto pedido = xcb_get_property(c, 0, janela, nome, tipo, 0, (maximo + 3) / 4);
  xcb_generic_error_t* erro = nullptr;
  RespostaXcb<xcb_get_property_reply_t> r(xcb_get_property_reply(c, pedido, &erro));
  std::free(erro);
  if (!r || r->type == XCB_ATOM_NONE) return std::nullopt;
  // On a type mismatch the server names the real type but sends no value, which would otherwise
  // pass for an empty property.
  if (tipo != XCB_ATOM_ANY && r->type != tipo) return std::nullopt;
  const int n = xcb_get_property_value_length(r.get());
  if (n < 0) return std::nullopt;
  Propriedade p{r->type, r->format, {}};
  p.bytes.assign(static_cast<const char*>(xcb_get_property_value(r.get())), static_cast<std::size_t>(n));
  if (p.bytes.size() > maximo) p.bytes.resize(maximo);
  return p;
}

std::optional<std::uint32_t> ConexaoXcb::valor_32(xcb_window_t janela, xcb_atom_t nome, xcb_atom_t tipo) {
  const auto p = propriedade(janela, nome, tipo, 4);
  if (!p || p->formato != 32 || p->bytes.size() < 4) return std::nullopt;
  std::uint32_t v = 0;
  std::memcpy(&v, p->bytes.data(), 4);
  return v;
}

std::optional<xcb_window_t> ConexaoXcb::pai(xcb_window_t janela) {
  xcb_connection_t* c = conexao();
  if (!c || janela == XCB_WINDOW_NONE) return std::nullopt;
  xcb_generic_error_t* erro = nullptr;
  RespostaXcb<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, janela), &erro));
  std::free(erro);
  if (!r) return std::nullopt;
  return r->parent;
}

bool ConexaoXcb::existe(xcb_window_t janela) {
  xcb_connection_t* c = conexao();
  if (!c || janela == XCB_WINDOW_NONE) return false;
  xcb_generic_error_t* erro = nullptr;
  RespostaXcb<xcb_get_window_attributes_reply_t> r(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, janela), &erro));
  std::free(erro);
  // A window that is gone yields an error and no reply; so does a connection lost midway, which
  // also reads as false.
  return r != nullptr;
}

}  // namespace vozelo::plataforma::linux
