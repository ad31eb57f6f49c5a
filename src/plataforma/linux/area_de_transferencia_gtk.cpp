#include "plataforma/linux/area_de_transferencia_gtk.hpp"

#include <gtk/gtk.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "plataforma/linux/objeto_g.hpp"
#include "plataforma/linux/porta_c.hpp"

namespace vozelo::plataforma::linux {
namespace {

constexpr const char* kSemTexto = "a área de transferência não tem texto";
constexpr const char* kLacoEncerrado = "o laço principal já terminou";
constexpr const char* kSemResposta = "o laço principal não respondeu a tempo";
constexpr const char* kRecusada = "não consegui tomar a área de transferência";
constexpr const char* kImagemMalFormada = "a imagem não tem o tamanho que diz ter";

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
  std::optional<T> esperar(std::chrono::milliseconds limite) {
    std::unique_lock t(m_);
    if (!cv_.wait_for(t, limite, [&] { return valor_.has_value(); })) {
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

GtkClipboard* area(GdkAtom selecao = GDK_SELECTION_CLIPBOARD) { return gtk_clipboard_get(selecao); }

bool na_linha_principal() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

Leitura ler_agora(GdkAtom selecao = GDK_SELECTION_CLIPBOARD) {
  gchar* texto = gtk_clipboard_wait_for_text(area(selecao));
  if (!texto) return std::unexpected(std::string(kSemTexto));
  std::string s(texto);
  g_free(texto);
  return s;
}

// What GTK serves for one write: the text, and which write it is, so that a request answered for it can be
// told from one answered for an earlier or a later write.
struct Oferta {
  std::string texto;
  std::uint64_t numero;
  std::shared_ptr<EntregasDoTexto> entregas;
};

void ao_obter(GtkClipboard*, GtkSelectionData* dados, guint, gpointer p) {
  pela_porta("clipboard", [&] {
    const auto* oferta = static_cast<const Oferta*>(p);
    gtk_selection_data_set_text(dados, oferta->texto.data(), static_cast<gint>(oferta->texto.size()));
    // GTK sends the answer as soon as this returns, before the loop runs anything posted after it.
    oferta->entregas->servida.store(oferta->numero);
  });
}

void ao_limpar(GtkClipboard*, gpointer p) {
  pela_porta("clipboard", [&] { delete static_cast<Oferta*>(p); });
}

// What the program serves (the user's text given back after a paste, a copied note or picture) would go with
// it; marked storable, it is handed to the desktop's clipboard manager when GTK's application shuts down, so
// it outlives the program where a manager runs. Every new content clears the mark, so each write sets it.
void deixar_guardar() { gtk_clipboard_set_can_store(area(), nullptr, 0); }

// The CLIPBOARD selection is ours when the X server names one of this program's windows as its owner. The
// question is a round trip on GTK's own connection, so the server has also processed the ownership change
// that preceded it on that connection: a keystroke sent afterwards, on any connection, makes the target ask
// us, never the previous owner.
bool somos_o_dono(GdkAtom selecao = GDK_SELECTION_CLIPBOARD) {
  GdkDisplay* display = gdk_display_get_default();
  return display && gdk_selection_owner_get_for_display(display, selecao) != nullptr;
}

Escrita escrever_agora(std::string_view texto, const std::shared_ptr<EntregasDoTexto>& entregas,
                       GdkAtom selecao = GDK_SELECTION_CLIPBOARD) {
  GtkTargetList* lista = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(lista, 0);
  gint n = 0;
  GtkTargetEntry* alvos = gtk_target_table_new_from_list(lista, &n);
  gtk_target_list_unref(lista);
  auto* oferta = new Oferta{std::string(texto), entregas->escrita.fetch_add(1) + 1, entregas};
  const gboolean tomou = gtk_clipboard_set_with_data(area(selecao), alvos, static_cast<guint>(n), ao_obter, ao_limpar, oferta);
  gtk_target_table_free(alvos, n);
  if (!tomou) {
    delete oferta;  // GTK keeps the data only when it took the selection
    return std::unexpected(std::string(kRecusada));
  }
  // Another program may have taken the selection between GTK's claim and now; then our text is not what a
  // paste would find.
  if (!somos_o_dono(selecao)) return std::unexpected(std::string(kRecusada));
  if (selecao == GDK_SELECTION_CLIPBOARD) deixar_guardar();
  return {};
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
  gtk_clipboard_set_image(area(), pixbuf.get());
  deixar_guardar();
  return {};
}

}  // namespace

AreaDeTransferenciaGtk::AreaDeTransferenciaGtk(Aplicacao& laco, std::chrono::milliseconds limite)
    : laco_(laco), limite_(limite), entregas_(std::make_shared<EntregasDoTexto>()) {}

bool AreaDeTransferenciaGtk::texto_ja_servido() const {
  // Read in this order: a write that lands in between makes the comparison fail, never pass.
  const std::uint64_t servida = entregas_->servida.load();
  return servida != 0 && servida == entregas_->escrita.load();
}

std::expected<std::string, std::string> AreaDeTransferenciaGtk::ler_texto(Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal()) return ler_agora();
  auto pedido = std::make_shared<Pedido<Leitura>>(std::unexpected(std::string(kLacoEncerrado)));
  auto resposta = pedido->resposta;
  laco_.postar([pedido] {
    // GTK holds the request (and so the answer) until the owner of the selection replies.
    auto* dados = new std::shared_ptr<Pedido<Leitura>>(pedido);
    gtk_clipboard_request_text(
        area(),
        [](GtkClipboard*, const gchar* texto, gpointer d) {
          pela_porta("clipboard", [&] {
            std::unique_ptr<std::shared_ptr<Pedido<Leitura>>> p(static_cast<std::shared_ptr<Pedido<Leitura>>*>(d));
            (*p)->resposta->dar(texto ? Leitura(texto) : Leitura(std::unexpected(std::string(kSemTexto))));
          });
        },
        dados);
  });
  pedido.reset();
  if (auto r = resposta->esperar(limite_)) return std::move(*r);
  return std::unexpected(std::string(kSemResposta));
}

std::expected<void, std::string> AreaDeTransferenciaGtk::escrever_texto(std::string_view texto, Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal()) return escrever_agora(texto, entregas_);
  auto pedido = std::make_shared<Pedido<Escrita>>(std::unexpected(std::string(kLacoEncerrado)));
  auto resposta = pedido->resposta;
  laco_.postar([pedido, copia = std::string(texto), entregas = entregas_] {
    if (pedido->resposta->tomar()) pedido->resposta->dar(escrever_agora(copia, entregas));
  });
  pedido.reset();
  if (auto r = resposta->esperar(limite_)) return std::move(*r);
  return std::unexpected(std::string(kSemResposta));
}

}  // namespace vozelo::plataforma::linux

namespace vozelo::plataforma::linux {

std::expected<void, std::string> AreaDeTransferenciaGtk::escrever_imagem(const ImagemRgba& imagem, Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal()) return escrever_imagem_agora(imagem);
  auto pedido = std::make_shared<Pedido<Escrita>>(std::unexpected(std::string(kLacoEncerrado)));
  auto resposta = pedido->resposta;
  laco_.postar([pedido, copia = imagem] {
    if (pedido->resposta->tomar()) pedido->resposta->dar(escrever_imagem_agora(copia));
  });
  pedido.reset();
  if (auto r = resposta->esperar(limite_)) return std::move(*r);
  return std::unexpected(std::string(kSemResposta));
}

}  // namespace vozelo::plataforma::linux

namespace vozelo::plataforma::linux {

// The PRIMARY selection, for the terminals that paste it: the text as for CLIPBOARD, never handed to a
// clipboard manager (managers keep CLIPBOARD only).
std::expected<std::string, std::string> AreaDeTransferenciaGtk::ler_primaria(Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal()) return ler_agora(GDK_SELECTION_PRIMARY);
  auto pedido = std::make_shared<Pedido<Leitura>>(std::unexpected(std::string(kLacoEncerrado)));
  auto resposta = pedido->resposta;
  laco_.postar([pedido] {
    auto* dados = new std::shared_ptr<Pedido<Leitura>>(pedido);
    gtk_clipboard_request_text(
        area(GDK_SELECTION_PRIMARY),
        [](GtkClipboard*, const gchar* texto, gpointer d) {
          pela_porta("clipboard", [&] {
            std::unique_ptr<std::shared_ptr<Pedido<Leitura>>> p(static_cast<std::shared_ptr<Pedido<Leitura>>*>(d));
            (*p)->resposta->dar(texto ? Leitura(texto) : Leitura(std::unexpected(std::string(kSemTexto))));
          });
        },
        dados);
  });
  pedido.reset();
  if (auto r = resposta->esperar(limite_)) return std::move(*r);
  return std::unexpected(std::string(kSemResposta));
}

std::expected<void, std::string> AreaDeTransferenciaGtk::escrever_primaria(std::string_view texto, Chamador chamador) {
  if (chamador == Chamador::linha_principal || na_linha_principal())
    return escrever_agora(texto, entregas_da_primaria_, GDK_SELECTION_PRIMARY);
  auto pedido = std::make_shared<Pedido<Escrita>>(std::unexpected(std::string(kLacoEncerrado)));
  auto resposta = pedido->resposta;
  laco_.postar([pedido, copia = std::string(texto), entregas = entregas_da_primaria_] {
    if (pedido->resposta->tomar()) pedido->resposta->dar(escrever_agora(copia, entregas, GDK_SELECTION_PRIMARY));
  });
  pedido.reset();
  if (auto r = resposta->esperar(limite_)) return std::move(*r);
  return std::unexpected(std::string(kSemResposta));
}

bool AreaDeTransferenciaGtk::primaria_ja_servida() const {
  const std::uint64_t servida = entregas_da_primaria_->servida.load();
  return servida != 0 && servida == entregas_da_primaria_->escrita.load();
}

}  // namespace vozelo::plataforma::linux
