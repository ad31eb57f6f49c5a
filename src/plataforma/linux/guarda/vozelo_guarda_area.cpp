// vozelo-guarda-area: keeps serving the user's clipboard after Vozelo has ended. The program starts it as it
// ends, with what it still owned on the CLIPBOARD selection, serialized on standard input (the forms of a
// `ConteudoDaArea`). The keeper reads it whole, takes the selection, writes "1" on standard output (the
// program waits for that word), offers the content to the desktop's clipboard manager (SAVE_TARGETS, when
// one runs; it does not wait for it) and then answers every request for the content, in increments (INCR)
// when a form is larger than one X request should carry.
//
// It ends as soon as another program takes the selection (a new copy, or the manager taking the content
// over), when the display closes (the session ended), or on any signal that ends a process. It touches no
// file and keeps nothing but the content in memory.
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/conteudo_da_area.hpp"
#include "plataforma/linux/selecao_xcb.hpp"

namespace {

using vozelo::plataforma::ConteudoDaArea;
using vozelo::plataforma::linux::atomo_de;
using vozelo::plataforma::linux::dono_da_selecao;

constexpr std::size_t kMaiorEntrada = vozelo::plataforma::kLimiteDoConteudo + (1u << 20);

bool ler_entrada(std::string& entrada) {
  char bloco[1 << 16];
  for (;;) {
    const ssize_t n = ::read(0, bloco, sizeof bloco);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    entrada.append(bloco, static_cast<std::size_t>(n));
    if (entrada.size() > kMaiorEntrada) return false;
  }
}

class Guarda {
 public:
  Guarda(xcb_connection_t* c, ConteudoDaArea conteudo) : c_(c), conteudo_(std::move(conteudo)) {
    clipboard_ = atomo_de(c_, "CLIPBOARD");
    alvos_ = atomo_de(c_, "TARGETS");
    carimbo_ = atomo_de(c_, "TIMESTAMP");
    incr_ = atomo_de(c_, "INCR");
    gerente_ = atomo_de(c_, "CLIPBOARD_MANAGER");
    salvar_ = atomo_de(c_, "SAVE_TARGETS");
    propria_ = atomo_de(c_, "VOZELO_GUARDA");
    for (const auto& f : conteudo_.formas) formas_.push_back({atomo_de(c_, f.alvo), atomo_de(c_, f.tipo)});
    const std::uint32_t maximo = xcb_get_maximum_request_length(c_) * 4u;
    pedaco_ = std::min<std::size_t>(256u << 10, maximo > 1024 ? maximo - 512 : 512);
  }

  // Takes the selection; false when it could not be had.
  bool assumir() {
    janela_ = vozelo::plataforma::linux::janela_de_selecao(c_);
    // The server's time, from the notification of a change to our own window.
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, janela_, propria_, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c_);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
      const bool achou = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
      if (achou) tempo_ = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
      std::free(e);
      if (achou) break;
    }
    if (tempo_ == 0) return false;
    xcb_set_selection_owner(c_, janela_, clipboard_, tempo_);
    return dono_da_selecao(c_, clipboard_) == janela_;
  }

  // Asks the clipboard manager, when there is one, to take the content over.
  void oferecer_ao_gerente() {
    if (dono_da_selecao(c_, gerente_) == XCB_WINDOW_NONE) return;
    std::vector<xcb_atom_t> lista;
    for (const auto& f : formas_) lista.push_back(f.alvo);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, janela_, propria_, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(lista.size()), lista.data());
    xcb_convert_selection(c_, janela_, gerente_, salvar_, propria_, tempo_);
    xcb_flush(c_);
  }

  // Until the selection is lost or the display closes. A request that reaches us just after the loss is
  // still answered (refused) for a moment: a requestor left without an answer waits for ever.
  void servir() {
    while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
      bool fim = false;
      switch (e->response_type & 0x7f) {
        case 0: esquecer(reinterpret_cast<xcb_generic_error_t*>(e)->resource_id); break;
        case XCB_SELECTION_REQUEST: pedido(*reinterpret_cast<xcb_selection_request_event_t*>(e)); break;
        case XCB_SELECTION_CLEAR:
          fim = reinterpret_cast<xcb_selection_clear_event_t*>(e)->selection == clipboard_;
          break;
        case XCB_PROPERTY_NOTIFY: continuar(*reinterpret_cast<xcb_property_notify_event_t*>(e)); break;
        default: break;
      }
      std::free(e);
      xcb_flush(c_);
      if (fim) return recusar_o_que_chegar();
    }
  }

 private:
  struct Forma {
    xcb_atom_t alvo, tipo;
  };
  struct Envio {
    std::size_t forma;
    std::size_t feito;
  };

  void responder(const xcb_selection_request_event_t& p, xcb_atom_t propriedade) {
    vozelo::plataforma::linux::responder_ao_pedido(c_, p, propriedade);
  }

  void pedido(const xcb_selection_request_event_t& p) {
    // An old client names no property: the target is the property.
    const xcb_atom_t propriedade = p.property != XCB_ATOM_NONE ? p.property : p.target;
    if (p.selection != clipboard_ || (p.time != XCB_CURRENT_TIME && p.time < tempo_)) return responder(p, XCB_ATOM_NONE);
    if (p.target == alvos_) {
      std::vector<xcb_atom_t> lista{alvos_, carimbo_};
      for (const auto& f : formas_) lista.push_back(f.alvo);
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, p.requestor, propriedade, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(lista.size()), lista.data());
      return responder(p, propriedade);
    }
    if (p.target == carimbo_) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, p.requestor, propriedade, XCB_ATOM_INTEGER, 32, 1, &tempo_);
      return responder(p, propriedade);
    }
    const auto it = std::find_if(formas_.begin(), formas_.end(), [&](const Forma& f) { return f.alvo == p.target; });
    if (it == formas_.end()) return responder(p, XCB_ATOM_NONE);
    const std::size_t i = static_cast<std::size_t>(it - formas_.begin());
    const std::string& bytes = conteudo_.formas[i].bytes;
    if (bytes.size() <= pedaco_) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, p.requestor, propriedade, it->tipo, 8,
                          static_cast<std::uint32_t>(bytes.size()), bytes.data());
      return responder(p, propriedade);
    }
    // In increments: each piece goes once the requestor has deleted the previous one.
    const std::uint32_t mascara = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, p.requestor, XCB_CW_EVENT_MASK, &mascara);
    const auto tamanho = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), UINT32_MAX));
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, p.requestor, propriedade, incr_, 32, 1, &tamanho);
    envios_[{p.requestor, propriedade}] = Envio{i, 0};
    responder(p, propriedade);
  }

  void continuar(const xcb_property_notify_event_t& n) {
    if (n.state != XCB_PROPERTY_DELETE) return;
    const auto it = envios_.find({n.window, n.atom});
    if (it == envios_.end()) return;
    Envio& e = it->second;
    const std::string& bytes = conteudo_.formas[e.forma].bytes;
    const std::size_t n_bytes = std::min(pedaco_, bytes.size() - e.feito);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, n.window, n.atom, formas_[e.forma].tipo, 8,
                        static_cast<std::uint32_t>(n_bytes), bytes.data() + e.feito);
    if (n_bytes == 0) {
      // The empty piece ends the transfer.
      envios_.erase(it);
      const std::uint32_t nenhum = 0;
      if (std::none_of(envios_.begin(), envios_.end(), [&](const auto& x) { return x.first.first == n.window; }))
        xcb_change_window_attributes(c_, n.window, XCB_CW_EVENT_MASK, &nenhum);
      return;
    }
    e.feito += n_bytes;
  }

  void recusar_o_que_chegar() {
    formas_.clear();
    const int fd = xcb_get_file_descriptor(c_);
    for (int i = 0; i < 5; ++i) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST)
          responder(*reinterpret_cast<xcb_selection_request_event_t*>(e), XCB_ATOM_NONE);
        std::free(e);
      }
      xcb_flush(c_);
      pollfd p{fd, POLLIN, 0};
      (void)::poll(&p, 1, 40);
    }
  }

  // A requestor window that went away takes its transfers with it.
  void esquecer(std::uint32_t janela) {
    std::erase_if(envios_, [&](const auto& x) { return x.first.first == janela; });
  }

  xcb_connection_t* c_;
  ConteudoDaArea conteudo_;
  std::vector<Forma> formas_;
  std::size_t pedaco_ = 0;
  xcb_window_t janela_ = 0;
  xcb_timestamp_t tempo_ = 0;
  xcb_atom_t clipboard_ = 0, alvos_ = 0, carimbo_ = 0, incr_ = 0, gerente_ = 0, salvar_ = 0, propria_ = 0;
  std::map<std::pair<xcb_window_t, xcb_atom_t>, Envio> envios_;
};

}  // namespace

int main() {
  ::signal(SIGPIPE, SIG_IGN);
  std::string entrada;
  if (!ler_entrada(entrada)) return 2;
  auto conteudo = vozelo::plataforma::desserializar(entrada);
  entrada = std::string();
  if (!conteudo || conteudo->formas.empty()) return 2;
  ::close(0);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) return 3;
  Guarda guarda(c, std::move(*conteudo));
  if (!guarda.assumir()) return 4;
  (void)!::write(1, "1", 1);
  ::close(1);
  guarda.oferecer_ao_gerente();
  guarda.servir();
  xcb_disconnect(c);
  return 0;
}
