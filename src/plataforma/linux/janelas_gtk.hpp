// Windows on GTK 3, each hosting one WebKitGTK page, and the page bridge.
//
// Pages are served on the custom scheme vozelo:// from a page source, with the Content-Security-Policy of
// plataforma/ponte_das_paginas.hpp (no remote and no inline script). Every navigation to anything but
// vozelo:// is refused, and new windows are never opened by pages. The bridge speaks the texts of
// plataforma/ponte_das_paginas.hpp: a page posts one JSON text {"cmd", "args"} to the script message handler
// "vozelo", registered with a reply; the reply is always the JSON text of an envelope, {"ok": VALUE} or
// {"erro": "TEXT"}, which the page's bridge unwraps, so rejection texts reach it unchanged. Only a page whose
// document came from vozelo:// is heard. Events run window.__vozelo_evento(NAME, PAYLOAD) in every window.
// The pages behave as the program's screens, not as a browser: a right click offers a field's editing
// actions in Portuguese and nothing elsewhere, and nothing the user does reloads a page.
//
// Main thread only, except `entregar` and the reply of a page call (any thread; both post to the main loop).
// One window set at a time per process: the vozelo:// scheme serves the pages of the newest one.
//
// WebKit zooms every page by the desktop's font DPI over 96 (on top of the monitor's scale), so a window of
// fixed size is its page's size times that, the shape a page says it paints is grown by it, and the primary
// monitor's `escala` includes it: at Xft.dpi 120 the bar's 392 × 112 page is a 490 × 140 window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/janelas.hpp"
#include "plataforma/paginas.hpp"

typedef struct _WebKitWebView WebKitWebView;  // as WebKitGTK declares it, so the header needs no WebKit

namespace vozelo::plataforma {

// The file at an absolute path inside the pages ("/index.html"); none when there is no such file. The
// program serves the pages packed into it (`procurar_pagina`); tests serve pages of their own.
using FonteDePaginas = std::function<std::optional<Pagina>(std::string_view caminho)>;

class JanelaGtk;

class JanelasGtk final : public Janelas {
 public:
  explicit JanelasGtk(FonteDePaginas fonte);
  ~JanelasGtk() override;
  JanelasGtk(const JanelasGtk&) = delete;
  JanelasGtk& operator=(const JanelasGtk&) = delete;

  void ao_evento(Tratador tratador) override;
  void ao_comando(AoComando tratador) override;
  std::expected<Janela*, std::string> criar(const AtributosDeJanela& atributos) override;
  Janela* achar(std::string_view rotulo) override;
  std::optional<Monitor> monitor_principal() override;
  std::vector<Retangulo> monitores() override;
  void campo_de_texto_em_foco(std::function<void(bool)> resposta) override;
  // Follows the screen's "monitors-changed" and "size-changed", and the desktop's font DPI.
  void ao_mudar_monitores(std::function<void()> aviso) override;
  void entregar(std::string_view evento, std::string_view dados_json) override;

  // Tells of every navigation a page asked for, with the decision (diagnostics and tests). Main thread.
  void observar_navegacao(std::function<void(std::string_view uri, bool permitida)> observador) {
    observador_ = std::move(observador);
  }

  // Tells of every context menu a page asked for, by window label, with the items it offers (none: no
  // menu shows). Main thread.
  void observar_menu(std::function<void(std::string_view rotulo, const std::vector<std::string>& itens)> observador) {
    observador_de_menu_ = std::move(observador);
  }

  // Internal: used by the windows.
  void navegacao_decidida(std::string_view uri, bool permitida) {
    if (observador_) observador_(uri, permitida);
  }
  void menu_oferecido(std::string_view rotulo, const std::vector<std::string>& itens) {
    if (observador_de_menu_) observador_de_menu_(rotulo, itens);
  }
  void evento_de(JanelaGtk& janela, EventoDeJanela& evento);
  void comando_de(JanelaGtk& janela, std::string nome, base::json::Valor argumentos, Responder responder);
  void esquecer(JanelaGtk& janela);
  const FonteDePaginas& fonte() const { return fonte_; }
  // A living view a new one is created related to, so every page shares one web process; none at first.
  WebKitWebView* vista_para_parentesco() const;

 private:
  void preparar_contexto();

  FonteDePaginas fonte_;
  Tratador tratador_;
  AoComando ao_comando_;
  std::function<void(std::string_view, bool)> observador_;
  std::function<void(std::string_view, const std::vector<std::string>&)> observador_de_menu_;
  bool contexto_pronto_ = false;
  std::map<std::string, std::unique_ptr<JanelaGtk>, std::less<>> janelas_;
  std::function<void()> aviso_de_monitores_;
  std::vector<std::pair<void*, unsigned long>> avisos_de_monitores_;  // (object, handler) to disconnect
  std::shared_ptr<bool> viva_ = std::make_shared<bool>(true);
};

}  // namespace vozelo::plataforma
