// The program's windows, each hosting one page, addressed by label ("main", "barra", "notepad"). Every
// member is main-thread only, except `entregar` (events), which any thread may call: it posts to the main
// thread and never waits. A request that fails (the window being torn down, no display) returns an error
// that callers usually ignore; a request for the state a window is already in does nothing visible.
// Positions and sizes are physical pixels; a window's outer frame includes its decorations.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "plataforma/eventos.hpp"

namespace vozelo::plataforma {

struct AtributosDeJanela {
  std::string rotulo;
  std::string pagina;  // e.g. "index.html", served from the pages carried inside the program
  std::string titulo;
  int largura = 800;   // inner size, logical pixels
  int altura = 600;
  std::optional<int> largura_minima;
  std::optional<int> altura_minima;
  bool sem_moldura = false;
  bool transparente = false;
  bool redimensionavel = true;
  bool sempre_no_topo = false;
  bool visivel = true;          // false: created hidden
  bool focada = true;           // false: never takes the focus when shown
  bool na_barra_de_tarefas = true;  // false: also left out of the pager and the window switcher
  bool ignora_mouse = false;        // true: the pointer passes through from the start (`ignorar_mouse`)
};

struct Posicao {
  int x = 0;
  int y = 0;
  bool operator==(const Posicao&) const = default;
};

struct Tamanho {
  int largura = 0;
  int altura = 0;
  bool operator==(const Tamanho&) const = default;
};

struct EstadoDoPonteiro {
  Posicao posicao;
  bool botao = false;  // the first button is down
  bool operator==(const EstadoDoPonteiro&) const = default;
};

struct Retangulo {
  int x = 0;
  int y = 0;
  int largura = 0;
  int altura = 0;
  bool operator==(const Retangulo&) const = default;
};

// What a transparent window's page paints: a rectangle with rounded corners of radius `raio` (clamped to
// half the shorter side), in the page's own pixels (the toolkit's logical ones). An empty rectangle: nothing.
struct FormaPintada {
  Retangulo retangulo;
  int raio = 0;
  bool operator==(const FormaPintada&) const = default;
};

struct Monitor {
  Retangulo area_de_trabalho;  // physical pixels, panels excluded
  // Physical pixels per pixel of a page: the monitor's scale times the text scale the desktop asks for
  // (a font DPI of 120 is 1.25), which pages follow.
  double escala = 1.0;
};

class Janela {
 public:
  virtual ~Janela() = default;
  virtual const std::string& rotulo() const = 0;

  virtual std::expected<void, std::string> mostrar() = 0;
  virtual std::expected<void, std::string> esconder() = 0;
  virtual std::expected<void, std::string> desminimizar() = 0;
  virtual std::expected<void, std::string> focar() = 0;
  // Closes the window for good (no close request is raised); the handle is invalid afterwards.
  virtual std::expected<void, std::string> destruir() = 0;
  virtual std::expected<bool, std::string> visivel() = 0;
  // True while the window is minimised (iconified).
  virtual std::expected<bool, std::string> minimizada() = 0;
  // Runs a script in the window's page without waiting for its result.
  virtual std::expected<void, std::string> rodar_script(std::string_view script) = 0;
  virtual std::expected<void, std::string> mover(Posicao posicao) = 0;
  virtual std::expected<Posicao, std::string> posicao_externa() = 0;
  virtual std::expected<Tamanho, std::string> tamanho_externo() = 0;
  // true: the pointer passes through the window to whatever lies below.
  virtual std::expected<void, std::string> ignorar_mouse(bool ignorar) = 0;
  virtual std::expected<void, std::string> manter_no_topo(bool no_topo) = 0;
  // Puts the window back above every other window of its stacking layer, without activating it.
  virtual std::expected<void, std::string> elevar() = 0;
  // The native window handle as a number (0 when there is none yet).
  virtual std::uintptr_t identificador_nativo() = 0;
  // What a frameless page asks of its own window: minimise, maximise or restore, and a move that follows
  // the pointer from where it is until the button that is down is let go (the window manager's own drag).
  virtual std::expected<void, std::string> minimizar() { return std::unexpected(std::string(kSemEssaOperacao)); }
  virtual std::expected<void, std::string> alternar_maximizada() {
    return std::unexpected(std::string(kSemEssaOperacao));
  }
  virtual std::expected<void, std::string> arrastar() { return std::unexpected(std::string(kSemEssaOperacao)); }
  // A clear window is cut to what its page paints, and the pointer passes through the rest too (within
  // what `ignorar_mouse` lets in): a screen without a compositor cannot show through its clear pixels, and
  // with one the pixels the page no longer paints must not keep showing what it painted there before.
  virtual std::expected<void, std::string> recortar(const FormaPintada& forma) {
    (void)forma;
    return std::unexpected(std::string(kSemEssaOperacao));
  }
  // Where the pointer is on the screen now, physical pixels, and whether its first button is down (what a
  // page drags its window by).
  virtual std::expected<EstadoDoPonteiro, std::string> ponteiro() {
    return std::unexpected(std::string(kSemEssaOperacao));
  }

 protected:
  static constexpr std::string_view kSemEssaOperacao = "esta janela não oferece essa operação";
};

struct EventoDeJanela {
  enum class Tipo { pedido_de_fechar, foco };
  Tipo tipo = Tipo::foco;
  bool ganhou_foco = false;        // for `foco`
  bool cancelar_fechamento = false;  // a handler of `pedido_de_fechar` sets it to keep the window
};

class Janelas : public DestinoDeEventos {
 public:
  // Receives every event of every window, on the main thread; set once before the loop starts.
  using Tratador = std::function<void(Janela&, EventoDeJanela&)>;
  // The answer to one page call: `ok` with the compact JSON text of the value, or not `ok` with the
  // rejection text. Called exactly once, from any thread.
  using Responder = std::function<void(bool ok, std::string texto)>;
  // A page call: the command name, its arguments as read from the page's message (read once, never again),
  // the calling window's label. Only pages served by the program itself reach it. Runs on the main thread.
  using AoComando = std::function<void(std::string nome, base::json::Valor argumentos, std::string rotulo,
                                       Responder responder)>;

  virtual void ao_evento(Tratador tratador) = 0;
  // Set once before the loop starts.
  virtual void ao_comando(AoComando tratador) = 0;
  // A window with these attributes; error when the label is taken or the window cannot be made.
  virtual std::expected<Janela*, std::string> criar(const AtributosDeJanela& atributos) = 0;
  // The window with that label, or null.
  virtual Janela* achar(std::string_view rotulo) = 0;
  // The primary monitor; none when there is none or the query fails.
  virtual std::optional<Monitor> monitor_principal() = 0;
  // The whole area of every monitor (panels included), physical pixels; empty when the query fails.
  virtual std::vector<Retangulo> monitores() = 0;
  // Whether the program's window that has the keyboard focus has it in a field a paste can fill (false when
  // none of its windows has it). Main thread; `resposta` runs once on the main thread, maybe later (a page
  // answers asynchronously). A port that cannot tell answers true.
  virtual void campo_de_texto_em_foco(std::function<void(bool)> resposta) { resposta(true); }
  // Told on the main thread each time the monitors change (one added, removed, moved or resized) or the
  // desktop's text scale does; set once before the loop starts. A port that cannot tell never calls it.
  virtual void ao_mudar_monitores(std::function<void()> aviso) { (void)aviso; }
};

}  // namespace vozelo::plataforma
