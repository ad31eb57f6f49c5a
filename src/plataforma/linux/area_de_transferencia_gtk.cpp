#include "plataforma/linux/area_de_transferencia_gtk.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "plataforma/linux/entrega_a_guarda.hpp"
#include "plataforma/linux/objeto_g.hpp"
#include "plataforma/linux/porta_c.hpp"

namespace vozelo::plataforma::linux {
namespace {

constexpr const char* kSemTexto = "a área de transferência não tem texto";
constexpr const char* kLacoEncerrado = "o laço principal já terminou";
constexpr const char* kSemResposta = "o laço principal não respondeu a tempo";
constexpr const char* kRecusada = "não consegui tomar a área de transferência";
constexpr const char* kImagemMalFormada = "a imagem não tem o tamanho que diz ter";
constexpr std::string_view kSemConteudo = AreaDeTransferencia::kAreaVazia;
constexpr const char* kDonoCalado = "o programa dono da área de transferência parou de responder";
constexpr const char* kNadaEntregue = "o programa dono da área de transferência não entregou o que oferece";

// The answer of one posted operation; the first one given counts. A write is claimed by the loop before it
// acts: a caller whose limit passes gives up only a write the loop has not started (which then never
// happens, so a failure leaves the clipboard alone), and waits for the end of one already running.
template <class T>
class Resposta {
 public:
  void dar(T valor) {
    {
      std::lock_guard t(m_);
      if (valor_) return;
      valor_ = std::move(valor);
    }
    cv_.notify_all();
  }
  bool tomar() {
    std::lock_guard t(m_);
    if (abandonada_) return false;
    tomada_ = true;
    return true;
  }
  // `progresso` (optional) counts what has arrived so far: while it moves, the limit starts again.
  std::optional<T> esperar(std::chrono::milliseconds limite, const std::function<std::uint64_t()>& progresso = {}) {
    std::unique_lock t(m_);
    std::uint64_t visto = progresso ? progresso() : 0;
    while (!cv_.wait_for(t, limite, [&] { return valor_.has_value(); })) {
      if (progresso) {
        const std::uint64_t agora = progresso();
        if (agora != visto) {
          visto = agora;
          continue;
        }
      }
      if (!tomada_) {
        abandonada_ = true;
        return std::nullopt;
      }
      cv_.wait(t, [&] { return valor_.has_value(); });
    }
    return valor_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::optional<T> valor_;
  bool tomada_ = false;
  bool abandonada_ = false;
};

// Held by everything that may still answer (the posted function, GTK's pending request); the last holder
// to go answers "no answer" when nobody did, so a dropped post never leaves the caller waiting.
template <class T>
struct Pedido {
  std::shared_ptr<Resposta<T>> resposta = std::make_shared<Resposta<T>>();
  T sem_resposta;
  explicit Pedido(T sem) : sem_resposta(std::move(sem)) {}
  ~Pedido() { resposta->dar(std::move(sem_resposta)); }
  Pedido(const Pedido&) = delete;
  Pedido& operator=(const Pedido&) = delete;
};

using Leitura = std::expected<std::string, std::string>;
using Escrita = std::expected<void, std::string>;
using LeituraDoConteudo = std::expected<ConteudoDaArea, std::string>;

GtkClipboard* area(GdkAtom selecao = GDK_SELECTION_CLIPBOARD) { return gtk_clipboard_get(selecao); }

bool na_linha_principal() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

// Main thread only. The requestor window of the selection request GTK is answering now: the filter sees the
// X event just before GTK handles it, and GTK calls the offer's answer while handling it. Taken by the first
// answer (a request for several targets at once keeps it for all of them); a read of our own selection is
// answered in the process, without a request, and finds none.
struct Requerente {
  std::uint32_t janela = 0;
  bool varios = false;
};
Requerente g_requerente;
bool g_escrevendo = false;  // our own write is replacing our own offer
// Every piece of a selection that reaches one of our windows (a whole answer, or one increment of a large
// one): a read that still receives is not given up on.
std::atomic<std::uint64_t> g_recebido{0};

std::uint32_t tomar_requerente() {
  const std::uint32_t j = g_requerente.janela;
  if (!g_requerente.varios) g_requerente.janela = 0;
  return j;
}

GdkFilterReturn ao_evento_x(GdkXEvent* xev, GdkEvent*, gpointer) {
  const auto* e = static_cast<const XEvent*>(xev);
  if (e->type == SelectionRequest) {
    static const Atom multiplo = XInternAtom(e->xselectionrequest.display, "MULTIPLE", False);
    g_requerente = {static_cast<std::uint32_t>(e->xselectionrequest.requestor), e->xselectionrequest.target == multiplo};
  } else if (e->type == SelectionNotify || (e->type == PropertyNotify && e->xproperty.state == PropertyNewValue)) {
    g_recebido.fetch_add(1, std::memory_order_relaxed);
  }
  return GDK_FILTER_CONTINUE;
}

// On the main thread, before the first read or offer.
void vigiar_eventos() {
  static const bool vigiando = [] {
    gdk_window_add_filter(nullptr, ao_evento_x, nullptr);
    return true;
  }();
  (void)vigiando;
}

// On the main thread, before an offer: the filter, added once, and the id mask of the server's clients (the
// same for every client; read once from a connection's setup).
void preparar(EntregasDoDitado& entregas) {
  vigiar_eventos();
  static const std::uint32_t mascara = [] {
    GdkDisplay* display = gdk_display_get_default();
    xcb_connection_t* c = xcb_connect(display ? gdk_display_get_name(display) : nullptr, nullptr);
    const std::uint32_t m = xcb_connection_has_error(c) == 0 ? xcb_get_setup(c)->resource_id_mask : 0;
    xcb_disconnect(c);
    return m;
  }();
  std::lock_guard t(entregas.m);
  entregas.mascara = mascara;
}

Leitura ler_agora(GdkAtom selecao = GDK_SELECTION_CLIPBOARD) {
  g_requerente = {};
  gchar* texto = gtk_clipboard_wait_for_text(area(selecao));
  if (!texto) return std::unexpected(std::string(kSemTexto));
  std::string s(texto);
  g_free(texto);
  return s;
}

std::string nome_do_atomo(GdkAtom a) {
  gchar* n = gdk_atom_name(a);
  std::string s = n ? n : "";
  g_free(n);
  return s;
}

// One answer of the owner for one target; a refusal, or a form that is not bytes, adds nothing.
void juntar_resposta(ConteudoDaArea& c, const std::string& alvo, GtkSelectionData* dados) {
  if (!dados || gtk_selection_data_get_length(dados) < 0 || gtk_selection_data_get_format(dados) != 8) return;
  const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(dados));
  const auto n = static_cast<std::size_t>(gtk_selection_data_get_length(dados));
  juntar_forma(c, FormaDoConteudo{alvo, nome_do_atomo(gtk_selection_data_get_data_type(dados)),
                                  std::string(bytes ? bytes : "", bytes ? n : 0)});
}

std::vector<GdkAtom> alvos_a_ler(const GdkAtom* alvos, gint n) {
  std::vector<GdkAtom> r;
  for (gint i = 0; i < n; ++i)
    if (alvo_de_conteudo(nome_do_atomo(alvos[i]))) r.push_back(alvos[i]);
  return r;
}

// Whether the next target is still worth asking for (past the bound only text is kept).
bool vale_ler(const ConteudoDaArea& c, GdkAtom alvo) { return !c.so_texto || alvo_de_texto(nome_do_atomo(alvo)); }

// A content whose owner listed forms and gave none (it refused them all, or past the bound it has no text)
// is not an empty clipboard: the user had something that cannot be kept, and says so.
LeituraDoConteudo fim_da_leitura(ConteudoDaArea c, bool listou) {
  if (!c.formas.empty()) return c;
  if (c.so_texto)
    return std::unexpected(fmt::format("o conteúdo passa de {} MiB e não tem texto", kLimiteDoConteudo >> 20));
  return std::unexpected(std::string(listou ? std::string_view(kNadaEntregue) : kSemConteudo));
}

LeituraDoConteudo ler_conteudo_agora() {
  g_requerente = {};
  GdkAtom* alvos = nullptr;
  gint n = 0;
  if (!gtk_clipboard_wait_for_targets(area(), &alvos, &n)) {
    // An owner that lists nothing may still answer for text.
    auto texto = ler_agora();
    if (!texto) return std::unexpected(std::string(kSemConteudo));
    return conteudo_de_texto(*texto);
  }
  const std::vector<GdkAtom> lista = alvos_a_ler(alvos, n);
  g_free(alvos);
  if (lista.empty()) return std::unexpected(std::string(kSemConteudo));
  ConteudoDaArea c;
  for (GdkAtom a : lista) {
    if (!vale_ler(c, a)) continue;
    GtkSelectionData* dados = gtk_clipboard_wait_for_contents(area(), a);
    juntar_resposta(c, nome_do_atomo(a), dados);
    if (dados) gtk_selection_data_free(dados);
  }
  return fim_da_leitura(std::move(c), true);
}

// A read from another thread, one target after the other through GTK's asynchronous requests.
struct LeituraEmCurso {
  std::shared_ptr<Pedido<LeituraDoConteudo>> pedido;
  std::vector<GdkAtom> faltam;
  std::size_t proximo = 0;
  ConteudoDaArea conteudo;
};

void ler_proximo(std::unique_ptr<LeituraEmCurso> l) {
  while (l->proximo < l->faltam.size() && !vale_ler(l->conteudo, l->faltam[l->proximo])) ++l->proximo;
  if (l->proximo == l->faltam.size()) {
    l->pedido->resposta->dar(fim_da_leitura(std::move(l->conteudo), !l->faltam.empty()));
    return;
  }
  const GdkAtom alvo = l->faltam[l->proximo++];
  gtk_clipboard_request_contents(
      area(), alvo,
      [](GtkClipboard*, GtkSelectionData* dados, gpointer p) {
        std::unique_ptr<LeituraEmCurso> leitura(static_cast<LeituraEmCurso*>(p));
        pela_porta("clipboard", [&] {
          juntar_resposta(leitura->conteudo, nome_do_atomo(leitura->faltam[leitura->proximo - 1]), dados);
          ler_proximo(std::move(leitura));
        });
      },
      l.release());
}

void comecar_leitura(std::shared_ptr<Pedido<LeituraDoConteudo>> pedido) {
  auto* nova = new LeituraEmCurso{std::move(pedido), {}, 0, {}};
  gtk_clipboard_request_targets(
      area(),
      [](GtkClipboard*, GdkAtom* alvos, gint n, gpointer p) {
        std::unique_ptr<LeituraEmCurso> l(static_cast<LeituraEmCurso*>(p));
        pela_porta("clipboard", [&] {
          if (!alvos || n <= 0) {
            // An owner that lists nothing may still answer for text.
            auto* so_texto = new std::shared_ptr<Pedido<LeituraDoConteudo>>(std::move(l->pedido));
            gtk_clipboard_request_text(
                area(),
                [](GtkClipboard*, const gchar* texto, gpointer d) {
                  std::unique_ptr<std::shared_ptr<Pedido<LeituraDoConteudo>>> dono(
                      static_cast<std::shared_ptr<Pedido<LeituraDoConteudo>>*>(d));
                  pela_porta("clipboard", [&] {
                    (*dono)->resposta->dar(texto ? LeituraDoConteudo(conteudo_de_texto(texto))
                                              : LeituraDoConteudo(std::unexpected(std::string(kSemConteudo))));
                  });
                },
                so_texto);
            return;
          }
          l->faltam = alvos_a_ler(alvos, n);
          ler_proximo(std::move(l));
        });
      },
      nova);
}

// X-Resource's "which client, which facts" pair, named after the query that takes it, in our words.
template <typename R, typename... A>
std::tuple<A...> argumentos_de(R (*)(A...));
using ClienteEFatos = std::remove_cvref_t<
    std::remove_pointer_t<std::tuple_element_t<2, decltype(argumentos_de(&xcb_res_query_client_ids))>>>;

// The process of the X client that owns the resource `id` (a window), as the server knows it through the
// X-Resource extension; nothing when the server has no such extension or cannot tell (a remote client).
// A connection of its own, opened on first use; any thread.
std::optional<std::uint32_t> processo_do_cliente(std::uint32_t id) {
  static std::mutex trava;
  static xcb_connection_t* const c = [] {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    const xcb_query_extension_reply_t* res = xcb_connection_has_error(x) == 0 ? xcb_get_extension_data(x, &xcb_res_id) : nullptr;
    if (!res || !res->present) {
      xcb_disconnect(x);
      return static_cast<xcb_connection_t*>(nullptr);
    }
    std::free(xcb_res_query_version_reply(x, xcb_res_query_version(x, 1, 2), nullptr));
    return x;
  }();
  if (!c || id == 0) return std::nullopt;
  std::lock_guard t(trava);
  const ClienteEFatos pergunta{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  xcb_res_query_client_ids_reply_t* r =
      xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &pergunta), nullptr);
  if (!r) return std::nullopt;
  std::optional<std::uint32_t> processo;
  for (auto i = xcb_res_query_client_ids_ids_iterator(r); i.rem > 0; xcb_res_client_id_value_next(&i)) {
    const auto& [respondido, tamanho] = *i.data;
    if ((respondido.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 && tamanho >= 4)
      processo = *xcb_res_client_id_value_value(i.data);
  }
  std::free(r);
  return processo;
}

// What GTK serves for one write: a text (the dictated one with the managers' marks) or the forms of a
// content, and, for a dictated text, which one it is, so a request answered for it can be told from one
// answered for an earlier or a later write.
constexpr guint kInfoTexto = G_MAXUINT - 1;
// The managers' marks, counting down from here: the mark i is `kInfoDica - i`.
constexpr guint kInfoDica = G_MAXUINT - 2;
constexpr guint kDicas = static_cast<guint>(std::size(kDicasDoDitado));

struct Oferta {
  std::string texto;
  ConteudoDaArea conteudo;
  std::uint64_t ditado = 0;  // 0: not a dictated text
  std::shared_ptr<EntregasDoDitado> entregas;
};

void contar_entrega(const Oferta& oferta, std::uint32_t requerente) {
  const std::optional<std::uint32_t> processo = processo_do_cliente(requerente);
  auto& e = *oferta.entregas;
  std::lock_guard t(e.m);
  if (e.numero != oferta.ditado) return;
  const std::uint32_t cliente = requerente & ~e.mascara;
  if (std::find(e.clientes.begin(), e.clientes.end(), cliente) == e.clientes.end()) e.clientes.push_back(cliente);
  if (processo && std::find(e.processos.begin(), e.processos.end(), *processo) == e.processos.end())
    e.processos.push_back(*processo);
}

void ao_obter(GtkClipboard*, GtkSelectionData* dados, guint info, gpointer p) {
  pela_porta("clipboard", [&] {
    const auto* oferta = static_cast<const Oferta*>(p);
    const std::uint32_t requerente = tomar_requerente();
    if (info <= kInfoDica && info > kInfoDica - kDicas) {
      const std::string_view valor = kDicasDoDitado[kInfoDica - info].valor;
      gtk_selection_data_set(dados, gtk_selection_data_get_target(dados), 8,
                             reinterpret_cast<const guchar*>(valor.data()), static_cast<gint>(valor.size()));
      return;
    }
    if (info == kInfoTexto) {
      gtk_selection_data_set_text(dados, oferta->texto.data(), static_cast<gint>(oferta->texto.size()));
      // GTK sends the answer as soon as this returns, before the loop runs anything posted after it. A
      // read of our own (no requestor) is nobody's paste.
      if (oferta->ditado != 0 && requerente != 0) contar_entrega(*oferta, requerente);
      return;
    }
    if (info >= oferta->conteudo.formas.size()) return;
    const FormaDoConteudo& f = oferta->conteudo.formas[info];
    gtk_selection_data_set(dados, gdk_atom_intern(f.tipo.c_str(), FALSE), 8,
                           reinterpret_cast<const guchar*>(f.bytes.data()), static_cast<gint>(f.bytes.size()));
  });
}

void ao_limpar(GtkClipboard*, gpointer p) {
  pela_porta("clipboard", [&] {
    std::unique_ptr<Oferta> oferta(static_cast<Oferta*>(p));
    if (oferta->ditado == 0 || g_escrevendo) return;
    std::lock_guard t(oferta->entregas->m);
    if (oferta->entregas->numero == oferta->ditado) oferta->entregas->substituido = true;
  });
}

// The CLIPBOARD selection is ours when the X server names one of this program's windows as its owner. The
// question is a round trip on GTK's own connection, so the server has also processed the ownership change
// that preceded it on that connection: a keystroke sent afterwards, on any connection, makes the target ask
// us, never the previous owner.
bool somos_o_dono(GdkAtom selecao = GDK_SELECTION_CLIPBOARD) {
  GdkDisplay* display = gdk_display_get_default();
  return display && gdk_selection_owner_get_for_display(display, selecao) != nullptr;
}

Escrita oferecer(GtkTargetList* lista, std::unique_ptr<Oferta> oferta, GdkAtom selecao) {
  gint n = 0;
  GtkTargetEntry* alvos = gtk_target_table_new_from_list(lista, &n);
  gtk_target_list_unref(lista);
  g_escrevendo = true;
  const gboolean tomou =
      gtk_clipboard_set_with_data(area(selecao), alvos, static_cast<guint>(n), ao_obter, ao_limpar, oferta.get());
  g_escrevendo = false;
  gtk_target_table_free(alvos, n);
  if (!tomou) return std::unexpected(std::string(kRecusada));  // GTK keeps the data only when it took the selection
  (void)oferta.release();
  // Another program may have taken the selection between GTK's claim and now; then our content is not what
  // a paste would find.
  if (!somos_o_dono(selecao)) return std::unexpected(std::string(kRecusada));
  return {};
}

Escrita escrever_agora(std::string_view texto, const std::shared_ptr<EntregasDoDitado>& entregas, bool ditado,
                       GdkAtom selecao) {
  preparar(*entregas);
  GtkTargetList* lista = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(lista, kInfoTexto);
  auto oferta = std::make_unique<Oferta>(Oferta{std::string(texto), {}, 0, entregas});
  if (ditado) {
    for (guint i = 0; i < kDicas; ++i)
      gtk_target_list_add(lista, gdk_atom_intern_static_string(kDicasDoDitado[i].alvo.data()), 0, kInfoDica - i);
    std::lock_guard t(entregas->m);
    oferta->ditado = ++entregas->numero;
    entregas->clientes.clear();
    entregas->processos.clear();
    entregas->substituido = false;
  }
  return oferecer(lista, std::move(oferta), selecao);
}

Escrita escrever_conteudo_agora(const ConteudoDaArea& conteudo, const std::shared_ptr<EntregasDoDitado>& entregas) {
  if (conteudo.formas.empty()) return std::unexpected(std::string(kSemConteudo));
  preparar(*entregas);
  GtkTargetList* lista = gtk_target_list_new(nullptr, 0);
  for (std::size_t i = 0; i < conteudo.formas.size(); ++i)
    gtk_target_list_add(lista, gdk_atom_intern(conteudo.formas[i].alvo.c_str(), FALSE), 0, static_cast<guint>(i));
  return oferecer(lista, std::make_unique<Oferta>(Oferta{{}, conteudo, 0, entregas}), GDK_SELECTION_CLIPBOARD);
}

Escrita escrever_imagem_agora(const ImagemRgba& imagem) {
  const std::uint64_t linha = std::uint64_t{imagem.largura} * 4;
  if (imagem.largura == 0 || imagem.altura == 0 || linha > static_cast<std::uint64_t>(G_MAXINT) ||
      imagem.altura > static_cast<std::uint32_t>(G_MAXINT) || imagem.pixels.size() != linha * imagem.altura)
    return std::unexpected(std::string(kImagemMalFormada));
  // The pixbuf holds its own copy: GTK keeps serving the image after this call has returned.
  GBytes* bytes = g_bytes_new(imagem.pixels.data(), imagem.pixels.size());
  const ObjetoG<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                            static_cast<int>(imagem.largura),
                                                            static_cast<int>(imagem.altura), static_cast<int>(linha)));
  g_bytes_unref(bytes);
  if (!pixbuf) return std::unexpected(std::string(kImagemMalFormada));
  g_escrevendo = true;
  gtk_clipboard_set_image(area(), pixbuf.get());
  g_escrevendo = false;
  return {};
}

// Whether the latest dictated text of one selection reached the program of the window `alvo`.
EntregaDoDitado entrega(const EntregasDoDitado& e, IdDeJanela alvo) {
  std::unique_lock t(e.m);
  if (e.substituido) return EntregaDoDitado::substituido;
  if (e.clientes.empty()) return EntregaDoDitado::esperando;
  if (alvo == 0 || e.mascara == 0) return EntregaDoDitado::entregue;
  const auto janela = static_cast<std::uint32_t>(alvo);
  const auto cliente = janela & ~e.mascara;
  if (std::find(e.clientes.begin(), e.clientes.end(), cliente) != e.clientes.end()) return EntregaDoDitado::entregue;
  if (e.processos.empty()) return EntregaDoDitado::esperando;
  // Asked from another connection: one of the target's process counts. The target's process is asked of
  // the server once per target, without the lock.
  std::uint32_t processo = e.processo_do_alvo.first == janela ? e.processo_do_alvo.second : 0;
  if (e.processo_do_alvo.first != janela) {
    t.unlock();
    processo = processo_do_cliente(janela).value_or(0);
    t.lock();
    e.processo_do_alvo = {janela, processo};
    if (e.substituido) return EntregaDoDitado::substituido;
  }
  return processo != 0 && std::find(e.processos.begin(), e.processos.end(), processo) != e.processos.end()
             ? EntregaDoDitado::entregue
             : EntregaDoDitado::esperando;
}

// Runs `agora` on the main loop for a caller on another thread, waiting at most `limite` (see the header).
template <class T, class F>
T no_laco(Aplicacao& laco, std::chrono::milliseconds limite, F agora) {
  auto pedido = std::make_shared<Pedido<T>>(std::unexpected(std::string(kLacoEncerrado)));
  auto resposta = pedido->resposta;
  laco.postar([pedido, agora = std::move(agora)] {
    if (pedido->resposta->tomar()) pedido->resposta->dar(agora());
  });
  pedido.reset();
  if (auto r = resposta->esperar(limite)) return std::move(*r);
  return std::unexpected(std::string(kSemResposta));
}

// The text of a selection, for a caller on any thread (see the header).
Leitura ler_texto_de(GdkAtom selecao, Aplicacao& laco, std::chrono::milliseconds limite, Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal()) return ler_agora(selecao);
  auto pedido = std::make_shared<Pedido<Leitura>>(std::unexpected(std::string(kLacoEncerrado)));
  auto resposta = pedido->resposta;
  laco.postar([pedido, selecao] {
    // GTK holds the request (and so the answer) until the owner of the selection replies.
    g_requerente = {};
    auto* dados = new std::shared_ptr<Pedido<Leitura>>(pedido);
    gtk_clipboard_request_text(
        area(selecao),
        [](GtkClipboard*, const gchar* texto, gpointer d) {
          pela_porta("clipboard", [&] {
            std::unique_ptr<std::shared_ptr<Pedido<Leitura>>> p(static_cast<std::shared_ptr<Pedido<Leitura>>*>(d));
            (*p)->resposta->dar(texto ? Leitura(texto) : Leitura(std::unexpected(std::string(kSemTexto))));
          });
        },
        dados);
  });
  pedido.reset();
  if (auto r = resposta->esperar(limite)) return std::move(*r);
  return std::unexpected(std::string(kSemResposta));
}

// A text offered on a selection, for a caller on any thread (see the header).
Escrita escrever_texto_em(GdkAtom selecao, const std::shared_ptr<EntregasDoDitado>& entregas, bool ditado,
                          std::string_view texto, Aplicacao& laco, std::chrono::milliseconds limite,
                          Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal())
    return escrever_agora(texto, entregas, ditado, selecao);
  return no_laco<Escrita>(laco, limite, [copia = std::string(texto), entregas, ditado, selecao] {
    return escrever_agora(copia, entregas, ditado, selecao);
  });
}

}  // namespace

AreaDeTransferenciaGtk::AreaDeTransferenciaGtk(Aplicacao& laco, std::chrono::milliseconds limite,
                                               std::filesystem::path guarda)
    : laco_(laco),
      limite_(limite),
      guarda_(std::move(guarda)),
      entregas_(std::make_shared<EntregasDoDitado>()),
      entregas_da_primaria_(std::make_shared<EntregasDoDitado>()) {}

EntregaDoDitado AreaDeTransferenciaGtk::entrega_do_ditado(IdDeJanela alvo) const { return entrega(*entregas_, alvo); }

std::expected<std::string, std::string> AreaDeTransferenciaGtk::ler_texto(Chamador chamador) {
  return ler_texto_de(GDK_SELECTION_CLIPBOARD, laco_, limite_, chamador);
}

std::expected<ConteudoDaArea, std::string> AreaDeTransferenciaGtk::ler_conteudo(Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal()) return ler_conteudo_agora();
  auto pedido = std::make_shared<Pedido<LeituraDoConteudo>>(std::unexpected(std::string(kLacoEncerrado)));
  auto resposta = pedido->resposta;
  laco_.postar([pedido] {
    vigiar_eventos();
    g_requerente = {};
    comecar_leitura(pedido);
  });
  pedido.reset();
  // A large copy arrives in many pieces and may take longer than the limit: only a pause of the whole
  // limit with nothing arriving (an owner that stopped answering, or a loop that does not run) gives up.
  const std::uint64_t antes = g_recebido.load();
  if (auto r = resposta->esperar(limite_, [] { return g_recebido.load(); })) return std::move(*r);
  return std::unexpected(std::string(g_recebido.load() != antes ? kDonoCalado : kSemResposta));
}

std::expected<void, std::string> AreaDeTransferenciaGtk::escrever_texto(std::string_view texto, Chamador chamador) {
  return escrever_texto_em(GDK_SELECTION_CLIPBOARD, entregas_, false, texto, laco_, limite_, chamador);
}

std::expected<void, std::string> AreaDeTransferenciaGtk::escrever_ditado(std::string_view texto, Chamador chamador) {
  return escrever_texto_em(GDK_SELECTION_CLIPBOARD, entregas_, true, texto, laco_, limite_, chamador);
}

std::expected<void, std::string> AreaDeTransferenciaGtk::escrever_conteudo(const ConteudoDaArea& conteudo,
                                                                          Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal()) return escrever_conteudo_agora(conteudo, entregas_);
  return no_laco<Escrita>(laco_, limite_, [copia = conteudo, e = entregas_] { return escrever_conteudo_agora(copia, e); });
}

std::expected<void, std::string> AreaDeTransferenciaGtk::escrever_imagem(const ImagemRgba& imagem, Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal()) return escrever_imagem_agora(imagem);
  return no_laco<Escrita>(laco_, limite_, [copia = imagem] { return escrever_imagem_agora(copia); });
}

std::expected<bool, std::string> AreaDeTransferenciaGtk::guardar_ao_sair() {
  if (!somos_o_dono()) return false;
  auto conteudo = ler_conteudo_agora();  // our own: answered in the process
  if (!conteudo) return false;
  if (auto entregue = entregar_a_guarda(guarda_, serializar(*conteudo), kEsperaDaGuarda); !entregue)
    return std::unexpected(std::move(entregue.error()));
  // The keeper owns the clipboard now; let GTK see it lose the selection, so that nothing of it is left for
  // GTK's own hand-over at shutdown to wait on.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  return true;
}

}  // namespace vozelo::plataforma::linux

namespace vozelo::plataforma::linux {

// The PRIMARY selection, for the terminals that paste it: the user's text read and given back as text, the
// dictated one offered and counted as for CLIPBOARD. Never handed to the keeper (managers keep CLIPBOARD).
std::expected<std::string, std::string> AreaDeTransferenciaGtk::ler_primaria(Chamador chamador) {
  return ler_texto_de(GDK_SELECTION_PRIMARY, laco_, limite_, chamador);
}

std::expected<void, std::string> AreaDeTransferenciaGtk::escrever_primaria(std::string_view texto, Chamador chamador) {
  return escrever_texto_em(GDK_SELECTION_PRIMARY, entregas_da_primaria_, false, texto, laco_, limite_, chamador);
}

std::expected<void, std::string> AreaDeTransferenciaGtk::escrever_ditado_na_primaria(std::string_view texto,
                                                                                    Chamador chamador) {
  return escrever_texto_em(GDK_SELECTION_PRIMARY, entregas_da_primaria_, true, texto, laco_, limite_, chamador);
}

EntregaDoDitado AreaDeTransferenciaGtk::entrega_do_ditado_na_primaria(IdDeJanela alvo) const {
  return entrega(*entregas_da_primaria_, alvo);
}

}  // namespace vozelo::plataforma::linux
