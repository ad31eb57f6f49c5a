// A stand-in for the desktop's clipboard manager, as the freedesktop convention has it: on an X connection and
// a thread of its own it owns the selection CLIPBOARD_MANAGER; when the owner of CLIPBOARD asks it for
// SAVE_TARGETS (a program handing its clipboard over before it ends), it copies the UTF-8 text and the PNG
// image that owner offers, answers the request, and takes CLIPBOARD itself, serving the copies from then on.
//
// Threads: the constructor returns once the selection is owned (`pronto`); the queries are any thread.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "plataforma/linux/selecao_xcb.hpp"

namespace vozelo::teste {

class GerenteDaArea {
 public:
  GerenteDaArea() {
    c_ = xcb_connect(nullptr, nullptr);
    parar_ = eventfd(0, EFD_CLOEXEC);
    if (xcb_connection_has_error(c_) != 0 || parar_ < 0) return;
    using namespace plataforma::linux;
    gerente_ = atomo_de(c_, "CLIPBOARD_MANAGER");
    salvar_ = atomo_de(c_, "SAVE_TARGETS");
    clipboard_ = atomo_de(c_, "CLIPBOARD");
    alvos_ = atomo_de(c_, "TARGETS");
    utf8_ = atomo_de(c_, "UTF8_STRING");
    png_ = atomo_de(c_, "image/png");
    copia_ = atomo_de(c_, "VOZELO_COPIA");
    janela_ = janela_de_selecao(c_);
    xcb_set_selection_owner(c_, janela_, gerente_, XCB_CURRENT_TIME);
    pronto_ = dono_da_selecao(c_, gerente_) == janela_;
    if (pronto_) linha_ = std::thread([this] { laco(); });
  }
  ~GerenteDaArea() {
    if (linha_.joinable()) {
      const std::uint64_t um = 1;
      (void)!write(parar_, &um, sizeof um);
      linha_.join();
    }
    if (parar_ >= 0) close(parar_);
    xcb_disconnect(c_);
  }
  GerenteDaArea(const GerenteDaArea&) = delete;
  GerenteDaArea& operator=(const GerenteDaArea&) = delete;

  bool pronto() const { return pronto_; }
  // SAVE_TARGETS requests answered so far.
  int guardas() const { return guardas_.load(); }
  // The bytes kept for "UTF8_STRING" or "image/png"; none when the last hand-over offered none.
  std::optional<std::string> guardado(std::string_view alvo) const {
    std::lock_guard t(trava_);
    const auto it = guardados_.find(alvo == "image/png" ? png_ : utf8_);
    if (it == guardados_.end()) return std::nullopt;
    return it->second;
  }

 private:
  void responder(const xcb_selection_request_event_t& p, xcb_atom_t propriedade) {
    plataforma::linux::responder_ao_pedido(c_, p, propriedade);
    xcb_flush(c_);
  }

  void pedir_ao_dono(xcb_atom_t alvo) {
    xcb_convert_selection(c_, janela_, clipboard_, alvo, copia_, pedido_.time);
    xcb_flush(c_);
  }

  std::string ler_copia() {
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 1, janela_, copia_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                                     nullptr);
    std::string s = r ? std::string(static_cast<const char*>(xcb_get_property_value(r)),
                                    static_cast<std::size_t>(xcb_get_property_value_length(r)))
                      : std::string();
    std::free(r);
    return s;
  }

  // A hand-over: first the owner's targets, then each one kept here, then the answer and CLIPBOARD.
  void ao_notificar(const xcb_selection_notify_event_t& n) {
    if (!guardando_ || n.selection != clipboard_) return;
    const bool com_dados = n.property != xcb_atom_t{XCB_ATOM_NONE};
    if (n.target == alvos_) {
      const std::string lista = com_dados ? ler_copia() : std::string();
      std::vector<xcb_atom_t> oferecidos(lista.size() / sizeof(xcb_atom_t));
      std::memcpy(oferecidos.data(), lista.data(), oferecidos.size() * sizeof(xcb_atom_t));
      for (const xcb_atom_t a : {utf8_, png_})
        for (const xcb_atom_t o : oferecidos)
          if (o == a) faltam_.push_back(a);
    } else if (com_dados) {
      std::lock_guard t(trava_);
      guardados_[n.target] = ler_copia();
    }
    if (!faltam_.empty()) {
      const xcb_atom_t proximo = faltam_.front();
      faltam_.pop_front();
      pedir_ao_dono(proximo);
      return;
    }
    guardando_ = false;
    xcb_set_selection_owner(c_, janela_, clipboard_, XCB_CURRENT_TIME);
    responder(pedido_, pedido_.property != xcb_atom_t{XCB_ATOM_NONE} ? pedido_.property : pedido_.target);
    ++guardas_;
  }

  void ao_pedir(const xcb_selection_request_event_t& p) {
    if (p.selection == gerente_ && p.target == salvar_ && !guardando_) {
      {
        std::lock_guard t(trava_);
        guardados_.clear();
      }
      guardando_ = true;
      pedido_ = p;
      faltam_.clear();
      pedir_ao_dono(alvos_);
      return;
    }
    if (p.selection == clipboard_) {
      std::lock_guard t(trava_);
      if (p.target == alvos_) {
        std::vector<xcb_atom_t> lista{alvos_};
        for (const auto& [a, _] : guardados_) lista.push_back(a);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, p.requestor, p.property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(lista.size()), lista.data());
        return responder(p, p.property);
      }
      if (const auto it = guardados_.find(p.target); it != guardados_.end()) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, p.requestor, p.property, p.target, 8,
                            static_cast<std::uint32_t>(it->second.size()), it->second.data());
        return responder(p, p.property);
      }
    }
    responder(p, XCB_ATOM_NONE);
  }

  void laco() {
    pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {parar_, POLLIN, 0}};
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        switch (e->response_type & 0x7f) {
          case XCB_SELECTION_REQUEST: ao_pedir(*reinterpret_cast<xcb_selection_request_event_t*>(e)); break;
          case XCB_SELECTION_NOTIFY: ao_notificar(*reinterpret_cast<xcb_selection_notify_event_t*>(e)); break;
          default: break;
        }
        std::free(e);
      }
      if (xcb_connection_has_error(c_) != 0) return;
      if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
    }
  }

  xcb_connection_t* c_ = nullptr;
  int parar_ = -1;
  xcb_window_t janela_ = 0;
  xcb_atom_t gerente_ = 0, salvar_ = 0, clipboard_ = 0, alvos_ = 0, utf8_ = 0, png_ = 0, copia_ = 0;
  bool pronto_ = false;
  // The thread's own.
  bool guardando_ = false;
  xcb_selection_request_event_t pedido_{};
  std::deque<xcb_atom_t> faltam_;
  mutable std::mutex trava_;
  std::map<xcb_atom_t, std::string> guardados_;
  std::atomic<int> guardas_{0};
  std::thread linha_;
};

}  // namespace vozelo::teste
