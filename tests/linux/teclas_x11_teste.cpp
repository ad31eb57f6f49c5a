// The X11 key sources against a real X server (the private Xvfb of tests/ambiente.sh), with keys sent by
// xdotool through XTest.
#include <gtest/gtest.h>
#include <X11/XKBlib.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hotkey/manipulador.hpp"
#include "plataforma/linux/teclas_x11.hpp"

namespace vozelo::plataforma::linux {
namespace {

using namespace std::chrono_literals;
using hotkey::EventoHotkey;

void xdotool(const std::string& argumentos) {
  ASSERT_EQ(std::system(("xdotool " + argumentos).c_str()), 0) << argumentos;
}

// Every key event the sources report, in arrival order.
class Gravador {
 public:
  void operator()(std::uint32_t tecla, bool baixa) {
    {
      std::lock_guard t(m_);
      teclas_.emplace_back(tecla, baixa);
    }
    cv_.notify_all();
  }
  // Waits (at most a few seconds, for a failing run) until the event was reported.
  bool esperar(std::uint32_t tecla, bool baixa) {
    std::unique_lock t(m_);
    return cv_.wait_for(t, 5s, [&] {
      for (const auto& p : teclas_)
        if (p == std::pair{tecla, baixa}) return true;
      return false;
    });
  }
  std::vector<std::pair<std::uint32_t, bool>> teclas() {
    std::lock_guard t(m_);
    return teclas_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::pair<std::uint32_t, bool>> teclas_;
};

std::vector<EventoHotkey::Tipo> acoes_ate_soltar(hotkey::CanalHotkey& canal) {
  std::vector<EventoHotkey::Tipo> v;
  while (auto e = canal.receber_ate(std::chrono::steady_clock::now() + 5s)) {
    if (e->tipo == EventoHotkey::Tipo::tecla) continue;
    v.push_back(e->tipo);
    if (e->tipo == EventoHotkey::Tipo::soltou) break;
  }
  return v;
}

struct Caso {
  const char* nome;
  OpcoesDasFontes opcoes;
  int instaladas;
};

class FontesX11Teste : public ::testing::TestWithParam<Caso> {};

TEST_P(FontesX11Teste, SegurarSuperAltDaApertouESoltou) {
  hotkey::ManipuladorDeTeclas manipulador;
  auto canal = std::make_shared<hotkey::CanalHotkey>();
  ASSERT_TRUE(manipulador.ligar_canal(canal));
  auto teclado = std::make_shared<TecladoX11>();
  manipulador.ligar_teclado(teclado);
  ASSERT_TRUE(manipulador.definir_atalho("Win+Alt"));
  auto fontes = iniciar_fontes_x11([&](std::uint32_t t, bool b) { manipulador.tratar_tecla(t, b); },
                                   GetParam().opcoes);
  ASSERT_EQ(fontes->esperar_instalacao(), GetParam().instaladas);
  xdotool("keydown Super_L keydown Alt_L keyup Alt_L keyup Super_L");
  EXPECT_EQ(acoes_ate_soltar(*canal), (std::vector{EventoHotkey::Tipo::apertou, EventoHotkey::Tipo::soltou}));
  // The program's own Ctrl tap came back through the sources without starting anything.
  xdotool("keydown Super_L keydown Alt_L keyup Alt_L keyup Super_L");
  EXPECT_EQ(acoes_ate_soltar(*canal), (std::vector{EventoHotkey::Tipo::apertou, EventoHotkey::Tipo::soltou}));
}

INSTANTIATE_TEST_SUITE_P(Fontes, FontesX11Teste,
                         ::testing::Values(Caso{"ambas", {true, true}, 2}, Caso{"so_record", {true, false}, 1},
                                           Caso{"so_xinput2", {false, true}, 1}),
                         [](const auto& teste) { return std::string(teste.param.nome); });

TEST(FontesX11, AltECtrlDaDireitaChegamComo165E163) {
  for (const OpcoesDasFontes opcoes : {OpcoesDasFontes{true, false}, OpcoesDasFontes{false, true}}) {
    Gravador gravador;
    auto fontes = iniciar_fontes_x11(std::ref(gravador), opcoes);
    ASSERT_EQ(fontes->esperar_instalacao(), 1);
    xdotool("key Alt_R key Control_R key ISO_Level3_Shift key Super_R");
    ASSERT_TRUE(gravador.esperar(92, false));
    // xdotool wraps a right modifier in the left one of the same kind; AltGr comes alone.
    using P = std::pair<std::uint32_t, bool>;
    // Raw events also report releases of keys that were not down (the handler drops those): keep only the
    // events that change what is held.
    std::vector<P> mudancas;
    std::set<std::uint32_t> seguradas;
    for (const auto& [vk, baixa] : gravador.teclas())
      if (baixa ? seguradas.insert(vk).second : seguradas.erase(vk) > 0) mudancas.emplace_back(vk, baixa);
    EXPECT_EQ(mudancas, (std::vector<P>{{164, true}, {165, true}, {164, false}, {165, false},
                                                 {162, true}, {163, true}, {162, false}, {163, false},
                                                 {165, true}, {165, false},
                                                 {91, true}, {92, true}, {91, false}, {92, false}}));
  }
}

// Keyboard options changed while the program runs (ctrl:swapcaps) move Control_L to another key: the hotkey's
// Ctrl tap follows the map. Sent on the old keycode, it would now be Caps Lock, locked at every dictation.
TEST(FontesX11, ToqueDeCtrlSegueOMapaTrocadoEmExecucao) {
  TecladoX11 teclado;
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const auto caps_travado = [d] {
    XkbStateRec estado{};
    XkbGetState(d, XkbUseCoreKbd, &estado);
    return (estado.locked_mods & LockMask) != 0;
  };
  ASSERT_FALSE(caps_travado());
  ASSERT_EQ(std::system("setxkbmap -layout us -option ctrl:swapcaps"), 0);
  teclado.tocar_ctrl();
  XSync(d, False);
  EXPECT_FALSE(caps_travado());
  if (caps_travado()) xdotool("key Caps_Lock");
  ASSERT_EQ(std::system("setxkbmap -layout us -option ''"), 0);
  teclado.tocar_ctrl();
  XSync(d, False);
  EXPECT_FALSE(caps_travado());
  XCloseDisplay(d);
}

// A window of the test's own, focused, still gets every key while the sources listen.
TEST(FontesX11, TeclasChegamInalteradasAJanelaFocada) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window janela = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0);
  XSelectInput(d, janela, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapWindow(d, janela);
  for (XEvent ev;;) {
    XNextEvent(d, &ev);
    if (ev.type == MapNotify) break;
  }
  XSetInputFocus(d, janela, RevertToParent, CurrentTime);
  XSync(d, False);

  hotkey::ManipuladorDeTeclas manipulador;
  auto canal = std::make_shared<hotkey::CanalHotkey>();
  ASSERT_TRUE(manipulador.ligar_canal(canal));
  manipulador.ligar_teclado(std::make_shared<TecladoX11>());
  ASSERT_TRUE(manipulador.definir_atalho("Win+Alt"));
  auto fontes = iniciar_fontes_x11([&](std::uint32_t t, bool b) { manipulador.tratar_tecla(t, b); });
  ASSERT_EQ(fontes->esperar_instalacao(), 2);
  xdotool("keydown Super_L keydown Alt_L keydown d keyup d keyup Alt_L keyup Super_L");

  std::vector<std::string> vistos;
  const auto limite = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < limite) {
    if (XPending(d) == 0) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      (void)poll(&p, 1, 50);
      continue;
    }
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != KeyPress && ev.type != KeyRelease) continue;
    const char* nome = XKeysymToString(XLookupKeysym(&ev.xkey, 0));
    vistos.push_back(std::string(ev.type == KeyPress ? "+" : "-") + (nome ? nome : "?"));
    if (vistos.back() == "-Super_L") break;
  }
  EXPECT_EQ(vistos, (std::vector<std::string>{"+Super_L", "+Alt_L", "+d", "-d", "-Alt_L", "-Super_L"}));
  EXPECT_EQ(acoes_ate_soltar(*canal), (std::vector{EventoHotkey::Tipo::apertou, EventoHotkey::Tipo::soltou}));
  XDestroyWindow(d, janela);
  XCloseDisplay(d);
}

TEST(FontesX11, ErroDeProtocoloNaoEncerraOProcesso) {
  instalar_tratador_de_erros_x();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XDestroyWindow(d, 0x7ffffff);  // no such window: BadWindow
  XSync(d, False);
  XCloseDisplay(d);
  SUCCEED();
}

TEST(FontesX11, TraducaoDeKeysyms) {
  struct Par {
    unsigned long keysym;
    std::uint32_t vk;
  };
  for (const Par p : {Par{XK_Control_L, 162}, {XK_Control_R, 163}, {XK_Alt_L, 164}, {XK_Alt_R, 165},
                      {XK_ISO_Level3_Shift, 165}, {XK_Shift_L, 160}, {XK_Shift_R, 161}, {XK_Super_L, 91},
                      {XK_Super_R, 92}, {XK_F1, 112}, {XK_F24, 135}, {XK_a, 'A'}, {XK_Z, 'Z'}, {XK_0, '0'},
                      {XK_9, '9'}, {XK_Tab, 9}, {XK_Escape, 27}, {XK_space, 32}, {XK_Caps_Lock, 20}})
    EXPECT_EQ(tecla_virtual_do_keysym(p.keysym), p.vk) << XKeysymToString(p.keysym);
  for (const unsigned long sem : {0xe7ul, 0xfe51ul, 0xff20ul, 0ul})  // ccedilla, dead_acute, Multi_key
    EXPECT_FALSE(tecla_virtual_do_keysym(sem).has_value()) << sem;
}

}  // namespace
}  // namespace vozelo::plataforma::linux
