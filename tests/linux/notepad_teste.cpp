// The notepad window on a real X server: `notepad_abrir` through the dispatcher creates an undecorated
// keep-above window titled "Vozelo, notas", the second call hides it, the third shows it with the focus.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/relogio_manual.hpp"
#include "apoio/despachante_do_app.hpp"
#include "nucleo/aplicativo.hpp"
#include "lib/despacho.hpp"
#include "notas/comandos.hpp"
#include "app/facilidades.hpp"
#include "app/inicio.hpp"
#include "plataforma/linux/janelas_gtk.hpp"
#include "plataforma/paginas.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "plataforma/teste/aplicacao_falsa.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;

// Opens the notepad by dispatching its command and then judges the result from the X server's side
// rather than from the window object alone. The free functions ask Xlib over GDK's own connection
// for properties, title, map state and input focus, so GTK has to be initialised before they run.
// The fixture joins the real GTK windows to a fake application and a hand-driven scheduler. A test
// dispatches the command, which toggles the window, and then turns the main loop until the server
// shows the expected state, since mapping and focus arrive asynchronously.
Display* x() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// Reads at most 64 items of a property. An absent property, or one of another type or item size,
// gives an empty vector, so callers check the size before indexing.
std::vector<unsigned long> propriedade(Window w, const char* nome, Atom tipo) {
  Atom real = None;
  int formato = 0;
  unsigned long n = 0, resto = 0;
  unsigned char* dados = nullptr;
  std::vector<unsigned long> saida;
  if (XGetWindowProperty(x(), w, XInternAtom(x(), nome, False), 0, 64, False, tipo, &real, &formato, &n, &resto,
                         &dados) == Success &&
      dados && formato == 32) {
    // Xlib hands 32-bit items over as C longs, 8 bytes apart on 64-bit Linux; reading them as
    // 32-bit integers would give wrong values.
    const auto* v = reinterpret_cast<const unsigned long*>(dados);
    saida.assign(v, v + n);
  }
  // The buffer belongs to Xlib's allocator and is released even when its format was refused above.
  if (dados) XFree(dados);
  return saida;
}

// The length asked for is in 32-bit units, so 256 allows 1024 bytes of title. The text has 8-bit
// items, which makes n a byte count, not a character count.
std::string titulo(Window w) {
  Atom real = None;
  int formato = 0;
  unsigned long n = 0, resto = 0;
  unsigned char* dados = nullptr;
  std::string saida;
  if (XGetWindowProperty(x(), w, XInternAtom(x(), "_NET_WM_NAME", False), 0, 256, False,
                         XInternAtom(x(), "UTF8_STRING", False), &real, &formato, &n, &resto, &dados) == Success &&
      dados)
    saida.assign(reinterpret_cast<const char*>(dados), n);
  if (dados) XFree(dados);
  return saida;
}

// IsViewable needs the ancestors mapped too, so a window inside an unmapped window manager frame
// counts as not shown. A failed query also gives false.
bool mapeada(Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(x(), w, &a) && a.map_state == IsViewable;
}

// The server may answer None or PointerRoot when no window has the focus; neither equals a real
// window's id.
Window com_foco() {
  Window w = None;
  int revert = 0;
  XGetInputFocus(x(), &w, &revert);
  return w;
}

class NotepadTeste : public ::testing::Test {
 protected:
  // The static makes GTK start once per process, whichever test runs first. The state goes into
  // the temporary folder, so each test begins with its own data.
  NotepadTeste()
      : janelas_(plataforma::procurar_pagina),
        app_(aplicacao_, tarefas_, &janelas_, nullptr, nullptr, processo_, relogio_),
        d_(tarefas_, [this] { return app_.ler_estado(); }, &app_) {
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    EXPECT_TRUE(gtk);
    app_.guardar_estado(std::make_unique<nucleo::AppState>(raiz_ / "dados"));
    notas::registrar_comandos(d_);
  }

  // Dispatches the command and requires exactly one reply, "null", before returning. The callback
  // holds a reference to the local counter, so a reply arriving later would touch a dead variable.
  void abrir() {
    int respostas = 0;
    d_.despachar({"notepad_abrir", base::json::Valor(base::json::Objeto{}), false, [&](lib::Resposta r) {
                    EXPECT_EQ(r, lib::Resposta("null"));
                    ++respostas;
                  }});
    // Scheduler first, application second: work that a task posts to the application still runs
    // within this call.
    tarefas_.rodar_prontas();
    aplicacao_.rodar_postadas();
    EXPECT_EQ(respostas, 1);
  }

  // Runs the main loop until the condition holds; the limit only keeps a broken build from hanging.
  bool rodar_ate(const std::function<bool()>& condicao) {
    const auto limite = std::chrono::steady_clock::now() + 30s;
    // The iteration below blocks until something happens. This timer wakes it every 20 ms, so the
    // condition and the time limit are checked even on a quiet display.
    const guint acorda = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!condicao() && std::chrono::steady_clock::now() < limite) {
      g_main_context_iteration(nullptr, TRUE);
      // Waits until the server has handled the requests sent so far; False leaves the queued
      // events for GTK to process.
      XSync(x(), False);
    }
    g_source_remove(acorda);
    // Asked once more, so a condition that came true just as the time ran out still counts.
    return condicao();
  }

  // Declaration order matters: app_ is built from the members above it and d_ from app_.
  // Destruction runs backwards, so the folder goes last.
  teste::PastaTemporaria raiz_;
  plataforma::teste::AplicacaoFalsa aplicacao_;
  plataforma::teste::AgendadorManual tarefas_;
  teste::RelogioManual relogio_;
  nucleo::ValoresDoProcesso processo_;
  plataforma::JanelasGtk janelas_;
  nucleo::Aplicativo app_;
  teste::DespachanteDoApp d_;
};

TEST_F(NotepadTeste, AbreEscondeEVoltaComFoco) {
  abrir();
  plataforma::Janela* j = janelas_.achar("notepad");
  ASSERT_NE(j, nullptr);
  // The native id is 0 until the window exists on the server. Testing it first keeps that 0 out of
  // an X request, which would raise an X error.
  ASSERT_TRUE(rodar_ate([&] { return j->identificador_nativo() != 0 && mapeada(j->identificador_nativo()); }));
  const Window w = j->identificador_nativo();

  EXPECT_EQ(titulo(w), "Vozelo, notas");
  // Motif hints: flags, functions, decorations (0: no frame, no title bar).
  const auto motif = propriedade(w, "_MOTIF_WM_HINTS", AnyPropertyType);
  ASSERT_GE(motif.size(), 3u);
  // This flag bit says that the decorations field is meaningful; without it the 0 checked next
  // would prove nothing.
  EXPECT_TRUE(motif[0] & 2u);
  EXPECT_EQ(motif[2], 0u);
  const auto estado = propriedade(w, "_NET_WM_STATE", XA_ATOM);
  const Atom acima = XInternAtom(x(), "_NET_WM_STATE_ABOVE", False);
  EXPECT_NE(std::find(estado.begin(), estado.end(), acima), estado.end());
  const auto tamanho = j->tamanho_externo();
  ASSERT_TRUE(tamanho);
  EXPECT_EQ(*tamanho, (plataforma::Tamanho{400, 520}));

  abrir();  // on screen: hidden
  // Hiding reaches the server later than the command's reply, hence the wait.
  EXPECT_TRUE(rodar_ate([&] { return !mapeada(w); }));
  // The fallback is the opposite of the expected answer, so a failed query fails the test too.
  EXPECT_EQ(j->visivel().value_or(true), false);

  abrir();  // back, on top and focused
  // The focus can arrive after the mapping, so both are awaited together.
  EXPECT_TRUE(rodar_ate([&] { return mapeada(w) && com_foco() == w; }));
  EXPECT_EQ(j->visivel().value_or(false), true);
  EXPECT_EQ(j->minimizada().value_or(true), false);
}

// The page's own "×" reaches its window through the bridge and the shell's window facility.
TEST_F(NotepadTeste, OFecharDaPaginaEscondeAJanela) {
  app::registrar_comandos_do_shell(d_);
  // Connected before the window opens, so the page finds a listener from its first message.
  app::ligar_ponte(janelas_, d_, {"main", "barra", "notepad"});
  abrir();
  plataforma::Janela* j = janelas_.achar("notepad");
  ASSERT_NE(j, nullptr);
  ASSERT_TRUE(rodar_ate([&] { return j->identificador_nativo() != 0 && mapeada(j->identificador_nativo()); }));
  const Window w = j->identificador_nativo();
  // Clicked again until the page has drawn its bar and the click lands.
  auto ultimo = std::chrono::steady_clock::time_point{};
  EXPECT_TRUE(rodar_ate([&] {
    // The last click starts at the clock's epoch, so the first pass clicks at once and later ones
    // are at least 200 ms apart. While the button is missing, "?." turns the click into nothing.
    if (std::chrono::steady_clock::now() - ultimo > 200ms) {
      (void)j->rodar_script("document.querySelector('button[title=\"Fechar\"]')?.click();");
      ultimo = std::chrono::steady_clock::now();
    }
    return !mapeada(w);
  }));
  EXPECT_EQ(j->visivel().value_or(true), false);
}

}  // namespace
}  // namespace vozelo
