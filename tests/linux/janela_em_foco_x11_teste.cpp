// The X11 foreground window against the test session's X server: windows made here with the properties a
// client sets, without a window manager (the input focus) and under openbox (EWMH), and windows that are
// gone between two requests.
#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "apoio/x11.hpp"
#include "plataforma/linux/janela_em_foco_x11.hpp"

namespace vozelo::plataforma::linux {
namespace {

// The test's own connection to the X server. JanelaEmFocoX11 is built without it, so a change made
// here must have reached the server before that object is asked about it.
class X {
 public:
  X() : c_(xcb_connect(nullptr, nullptr)) {
    // The iterator starts at the first screen, whose root serves as parent for windows created
    // without one.
    raiz_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~X() { xcb_disconnect(c_); }
  xcb_connection_t* c() const { return c_; }
  xcb_window_t raiz() const { return raiz_; }
  // The 0 asks the server to create the atom when nobody has interned it yet, so EWMH names work
  // even with no window manager running. A failed request gives XCB_ATOM_NONE.
  xcb_atom_t atomo(const char* nome) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(nome)), nome),
                                    nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }
  // xcb only queues requests. Waiting for any reply flushes the queue, and the server handles one
  // connection's requests in order, so on return the earlier ones have been processed.
  void sincronizar() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

 private:
  xcb_connection_t* c_;
  xcb_window_t raiz_;
};

// A top-level window of this test's own connection, mapped.
class Janela {
 public:
  // Keeps a reference to `x`, which must outlive the window: the destructor still sends requests
  // through it.
  explicit Janela(X& x, xcb_window_t pai = XCB_WINDOW_NONE) : x_(x), w_(xcb_generate_id(x.c())) {
    xcb_create_window(x.c(), XCB_COPY_FROM_PARENT, w_, pai ? pai : x.raiz(), 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(x.c(), w_);
    x.sincronizar();
  }
  ~Janela() { destruir(); }
  // May be called more than once: a zero `w_` marks the window as gone, which keeps the destructor
  // from destroying it again. From then on `id()` is 0, so a test that asks about the closed
  // window must copy its id beforehand.
  void destruir() {
    if (!w_) return;
    xcb_destroy_window(x_.c(), w_);
    x_.sincronizar();
    w_ = 0;
  }
  // Format 8 makes the length a byte count, and it is taken from the view, so values with embedded
  // NULs arrive whole.
  Janela& texto(xcb_atom_t nome, xcb_atom_t tipo, std::string_view valor) {
    xcb_change_property(x_.c(), XCB_PROP_MODE_REPLACE, w_, nome, tipo, 8, static_cast<std::uint32_t>(valor.size()),
                        valor.data());
    x_.sincronizar();
    return *this;
  }
  // With format 32 the length counts items, not bytes: one 32-bit value.
  Janela& valor_32(xcb_atom_t nome, xcb_atom_t tipo, std::uint32_t v) {
    xcb_change_property(x_.c(), XCB_PROP_MODE_REPLACE, w_, nome, tipo, 32, 1, &v);
    x_.sincronizar();
    return *this;
  }
  Janela& pid(std::uint32_t p) { return valor_32(x_.atomo("_NET_WM_PID"), XCB_ATOM_CARDINAL, p); }
  Janela& dono(xcb_window_t d) { return valor_32(XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, d); }
  Janela& classe(std::string_view instancia_e_classe) {
    return texto(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, instancia_e_classe);
  }
  // The server refuses focus to a window that is not viewable, so the window and its ancestors
  // must be mapped first.
  void focar() {
    xcb_set_input_focus(x_.c(), XCB_INPUT_FOCUS_POINTER_ROOT, w_, XCB_CURRENT_TIME);
    x_.sincronizar();
  }
  IdDeJanela id() const { return w_; }

 private:
  X& x_;
  xcb_window_t w_;
};

// `_NET_WM_NAME` wins over `WM_NAME`, which is decoded by its property type: as STRING the bytes
// E7 E3 are Latin-1 and become "çã", while UTF8_STRING is taken as it is. A stray FF byte turns
// into the replacement character, EF BF BD in UTF-8.
TEST(JanelaEmFocoX11, TituloClasseEProcessoDasPropriedades) {
  X x;
  JanelaEmFocoX11 foco;
  const xcb_atom_t utf8 = x.atomo("UTF8_STRING");
  struct Caso {
    const char* nome;
    std::string net_wm_name;  // empty: not set
    std::string wm_name;
    xcb_atom_t tipo_wm_name;
    std::optional<std::string> esperado;
  } casos[] = {
      {"net_wm_name_primeiro", "Relatório — Writer", "outro", XCB_ATOM_STRING, "Relatório — Writer"},
      {"wm_name_latin1", "", std::string("A\xe7\xe3o"), XCB_ATOM_STRING, "Ação"},
      {"wm_name_utf8", "", "Ação", utf8, "Ação"},
      {"utf8_malformado", std::string("ok\xff"), "", XCB_ATOM_STRING, "ok\xEF\xBF\xBD"},
      {"sem_titulo", "", "", XCB_ATOM_STRING, std::nullopt},
  };
  // A new window for each case, so no property remains from the case before.
  for (const auto& c : casos) {
    Janela j(x);
    if (!c.net_wm_name.empty()) j.texto(x.atomo("_NET_WM_NAME"), utf8, c.net_wm_name);
    if (!c.wm_name.empty()) j.texto(XCB_ATOM_WM_NAME, c.tipo_wm_name, c.wm_name);
    EXPECT_EQ(foco.titulo(j.id()), c.esperado) << c.nome;
  }
  Janela j(x);
  // WM_CLASS holds the instance and then the class, each ended by a NUL: 6 + 6 = 12 bytes. Without
  // the explicit length the string would stop at the first NUL and lose the class, the part
  // expected below.
  j.classe(std::string("xterm\0XTerm\0", 12)).pid(static_cast<std::uint32_t>(getpid()));
  EXPECT_EQ(foco.classe(j.id()), "XTerm");
  EXPECT_EQ(foco.processo(j.id()), static_cast<std::uint64_t>(getpid()));
  EXPECT_EQ(foco.executavel(j.id()), "vozelo_testes_linux.exe");
  EXPECT_TRUE(foco.e_nossa(j.id()));
  EXPECT_FALSE(foco.e_menu_iniciar(j.id()));
  Janela sem_nada(x);
  EXPECT_EQ(foco.classe(sem_nada.id()), std::nullopt);
  EXPECT_EQ(foco.processo(sem_nada.id()), std::nullopt);
  EXPECT_EQ(foco.executavel(sem_nada.id()), std::nullopt);
  EXPECT_FALSE(foco.e_nossa(sem_nada.id()));
}

// The desktop is the type a window names first, on itself or on its top-level (the focus may sit on a child
// of the desktop window); the root is the desktop too; a gone window is not.
TEST(JanelaEmFocoX11, AreaDeTrabalhoPeloTipoDaJanelaOuDoTopo) {
  X x;
  JanelaEmFocoX11 foco;
  const xcb_atom_t tipo = x.atomo("_NET_WM_WINDOW_TYPE");
  // Writes the types as one atom list, in the order given; that order is the window's preference.
  const auto com_tipos = [&](Janela& j, std::initializer_list<const char*> nomes) {
    std::vector<xcb_atom_t> atomos;
    for (const char* n : nomes) atomos.push_back(x.atomo(n));
    xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(j.id()), tipo, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atomos.size()), atomos.data());
    x.sincronizar();
  };
  Janela desktop(x);
  com_tipos(desktop, {"_NET_WM_WINDOW_TYPE_DESKTOP"});
  // Given no type of its own, so the positive answer for it can only come from its top-level
  // window.
  Janela filha(x, static_cast<xcb_window_t>(desktop.id()));
  Janela normal(x);
  com_tipos(normal, {"_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DESKTOP"});
  Janela sem_tipo(x);
  EXPECT_TRUE(foco.e_area_de_trabalho(desktop.id()));
  EXPECT_TRUE(foco.e_area_de_trabalho(filha.id()));
  EXPECT_TRUE(foco.e_area_de_trabalho(x.raiz()));
  EXPECT_FALSE(foco.e_area_de_trabalho(normal.id()));
  EXPECT_FALSE(foco.e_area_de_trabalho(sem_tipo.id()));
  EXPECT_FALSE(foco.e_area_de_trabalho(0));
  const IdDeJanela fechada = desktop.id();
  // The child goes first, because destroying a parent also destroys its children on the server and
  // would leave this object with a dead id.
  filha.destruir();
  desktop.destruir();
  EXPECT_FALSE(foco.e_area_de_trabalho(fechada));
}

TEST(JanelaEmFocoX11, ExecutavelComApelidoMesmoDepoisDeApagado) {
  teste::PastaTemporaria pasta;
  const auto copia = pasta / "google-chrome";
  std::filesystem::copy_file("/bin/sleep", copia);
  std::filesystem::permissions(copia, std::filesystem::perms::owner_all);
  teste::ProcessoFilho dormindo({copia.string(), "30"});
  ASSERT_TRUE(dormindo.iniciou());
  X x;
  JanelaEmFocoX11 foco;
  Janela j(x);
  j.pid(static_cast<std::uint32_t>(dormindo.pid()));
  // Polled rather than read once, so a child still on its way to running the copy does not fail
  // the test. The expected name also shows the alias: "google-chrome" is reported as "chrome.exe".
  ASSERT_TRUE(teste::aguardar_ate([&] { return foco.executavel(j.id()) == "chrome.exe"; }));
  EXPECT_FALSE(foco.e_nossa(j.id()));
  // An executable replaced (or removed) while it runs still names the program.
  std::filesystem::remove(copia);
  // Once the file is removed, Linux appends " (deleted)" to the process's /proc exe link; the
  // reported name must not show it.
  EXPECT_EQ(foco.executavel(j.id()), "chrome.exe");
  // A client of another machine names a process of that machine, not of this one.
  j.texto(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, "outra-maquina.invalid");
  EXPECT_EQ(foco.executavel(j.id()), std::nullopt);
}

// The chain is c to b to a, so c's root owner is a, and a window without an owner is its own root.
TEST(JanelaEmFocoX11, DonoRaizSegueOsDonosComLimite) {
  X x;
  JanelaEmFocoX11 foco;
  Janela a(x), b(x), c(x);
  b.dono(static_cast<xcb_window_t>(a.id()));
  c.dono(static_cast<xcb_window_t>(b.id()));
  EXPECT_EQ(foco.dono_raiz(c.id()), a.id());
  EXPECT_EQ(foco.dono_raiz(a.id()), a.id());
  // Ours through the root owner only.
  a.pid(static_cast<std::uint32_t>(getpid()));
  // A process id other than the test's, so c's own property cannot be what makes it ours.
  c.pid(1);
  EXPECT_TRUE(foco.e_nossa(c.id()));
  // A loop of owners ends.
  a.dono(static_cast<xcb_window_t>(c.id()));
  const IdDeJanela fim = foco.dono_raiz(c.id());
  // Any of the three is accepted: the rule is that the walk ends on a window of the loop, not at
  // which step.
  EXPECT_TRUE(fim == a.id() || fim == b.id() || fim == c.id());
  // An owner that is gone ends the chain at the last window that exists.
  Janela d(x), e(x);
  e.dono(static_cast<xcb_window_t>(d.id()));
  d.destruir();
  EXPECT_EQ(foco.dono_raiz(e.id()), e.id());
}

TEST(JanelaEmFocoX11, JanelaQueSumiuDaValoresDeFalha) {
  X x;
  JanelaEmFocoX11 foco;
  Janela j(x);
  j.texto(x.atomo("_NET_WM_NAME"), x.atomo("UTF8_STRING"), "vai sumir").pid(static_cast<std::uint32_t>(getpid()));
  const IdDeJanela id = j.id();
  ASSERT_TRUE(foco.existe(id));
  j.destruir();
  EXPECT_FALSE(foco.existe(id));
  // Zero here, because the starting window itself is gone; a missing owner further along gives the
  // last existing window instead.
  EXPECT_EQ(foco.dono_raiz(id), 0u);
  EXPECT_EQ(foco.titulo(id), std::nullopt);
  EXPECT_EQ(foco.classe(id), std::nullopt);
  EXPECT_EQ(foco.processo(id), std::nullopt);
  EXPECT_EQ(foco.executavel(id), std::nullopt);
  EXPECT_FALSE(foco.e_nossa(id));
  EXPECT_FALSE(foco.ativar(id));
  // Ids are wider than X11's 32 bits. The second value would become 0 if simply cut down, so both
  // must be treated as no window.
  for (const IdDeJanela nada : {IdDeJanela{0}, IdDeJanela{0x1'0000'0000ull}}) {
    EXPECT_FALSE(foco.existe(nada));
    EXPECT_EQ(foco.titulo(nada), std::nullopt);
    EXPECT_FALSE(foco.ativar(nada));
  }
}

TEST(JanelaEmFocoX11, SemGerenciadorOFocoSobeAteOTopo) {
  X x;
  JanelaEmFocoX11 foco;
  Janela topo(x);
  Janela filha(x, static_cast<xcb_window_t>(topo.id()));
  filha.focar();
  EXPECT_EQ(foco.ativa(), topo.id());
  Janela outra(x);
  // With no manager to ask, activation has to move the input focus itself.
  EXPECT_TRUE(foco.ativar(outra.id()));
  EXPECT_EQ(foco.ativa(), outra.id());
  // PointerRoot is a focus mode and not a window, so no window may be reported as active.
  xcb_set_input_focus(x.c(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
  x.sincronizar();
  EXPECT_EQ(foco.ativa(), 0u);
}

// openbox as the window manager for one test, started and ended by its PID.
class ComGerenciador : public ::testing::Test {
 protected:
  // Waits until the manager is detectable on the display, not just started, since activation takes
  // a different path without one. A failed assertion here skips the test body.
  void SetUp() override {
    gerenciador_ = std::make_unique<teste::ProcessoFilho>(
        std::vector<std::string>{"openbox", "--sm-disable"}, false, true);
    ASSERT_TRUE(gerenciador_->iniciou());
    ASSERT_TRUE(teste::aguardar_ate([] { return teste::ha_gerenciador_de_janelas(); }));
  }
  // Ended after each test, so that tests relying on plain input focus do not find a manager
  // running.
  void TearDown() override { gerenciador_.reset(); }
  std::unique_ptr<teste::ProcessoFilho> gerenciador_;
};

TEST_F(ComGerenciador, AtivarPedeAoGerenciadorEEsperaFicarAtiva) {
  X x;
  JanelaEmFocoX11 foco;
  Janela a(x), b(x);
  // Retried because the manager may not have taken over the newly mapped window yet.
  ASSERT_TRUE(teste::aguardar_ate([&] { return foco.ativar(a.id()); }));
  EXPECT_EQ(foco.ativa(), a.id());
  const auto antes = std::chrono::steady_clock::now();
  EXPECT_TRUE(foco.ativar(b.id()));
  // Switching from a to b must take at least 60 ms even when it succeeds, so an immediate return
  // fails the test.
  EXPECT_GE(std::chrono::steady_clock::now() - antes, std::chrono::milliseconds(60));
  EXPECT_EQ(foco.ativa(), b.id());
  EXPECT_TRUE(foco.ativar(a.id()));
  EXPECT_EQ(foco.ativa(), a.id());
  // The active window closes: the manager names another one or none, never the gone one.
  const IdDeJanela id = a.id();
  a.destruir();
  // The manager learns of the closing on its own connection, so its active window may change a
  // little later.
  EXPECT_TRUE(teste::aguardar_ate([&] { return foco.ativa() != id; }));
  EXPECT_FALSE(foco.ativar(id));
}

}  // namespace
}  // namespace vozelo::plataforma::linux
