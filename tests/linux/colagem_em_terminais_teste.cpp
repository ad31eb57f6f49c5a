// The whole paste into real terminals on the test display: the GTK clipboard (and PRIMARY), the focus probe
// and the XTEST keys, into xterm, rxvt-unicode and st, each running `cat` into a file that is read back byte
// for byte; under a Latin layout and under a Cyrillic one alone (no key types "v"); and no key at all where
// nothing has the focus or the bare desktop of a file manager has it. The layout is set with setxkbmap and put
// back to "us" at the end.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "apoio/relogio_manual.hpp"
#include "apoio/x11.hpp"
#include "ditado/colagem.hpp"
#include "plataforma/linux/area_de_transferencia_gtk.hpp"
#include "plataforma/linux/injetor_xtest.hpp"
#include "plataforma/linux/janela_em_foco_x11.hpp"
#include "plataforma/teste/agendador_manual.hpp"

namespace vozelo::plataforma::linux {
namespace {

using namespace std::chrono_literals;
namespace teste = vozelo::teste;

// The main loop as the program's `postar` sees it: an idle source on the default context.
class LacoDoTeste final : public Aplicacao {
 public:
  int rodar(std::function<std::expected<void, std::string>()>) override { return 0; }
  void postar(std::function<void()> tarefa) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(tarefa)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  }
  void sair(int) override {}
  void reiniciar() override {}
  std::expected<std::filesystem::path, std::string> pasta_de_dados() override { return std::filesystem::path(); }
  std::uint64_t id_do_processo() const override { return 0; }
};

std::string saida_de(const std::string& comando) {
  std::string r;
  if (FILE* f = popen(comando.c_str(), "r")) {
    std::array<char, 256> b{};
    while (fgets(b.data(), static_cast<int>(b.size()), f)) r += b.data();
    pclose(f);
  }
  while (!r.empty() && (r.back() == '\n' || r.back() == ' ')) r.pop_back();
  return r;
}

std::string conteudo_de(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool tem(const char* programa) { return !saida_de(std::string("command -v ") + programa).empty(); }

// Runs `corpo` on a worker while this (the main) thread runs the loop, until the body returns.
void numa_linha_de_trabalho(const std::function<void()>& corpo) {
  GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
  std::jthread linha([&] {
    corpo();
    g_idle_add(
        [](gpointer l) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        laco);
  });
  g_main_loop_run(laco);
  linha.join();
  g_main_loop_unref(laco);
}

// A terminal running `cat` into `arquivo`, raw and without echo, its window in focus.
class Terminal {
 public:
  Terminal(const std::string& programa, const std::filesystem::path& arquivo)
      : processo_({"env", "LC_ALL=C.UTF-8", programa, "-e", "sh", "-c",
                   "stty -icanon -echo; exec cat > '" + arquivo.string() + "'"},
                  false, true) {
    teste::aguardar_ate([&] {
      janela_ = saida_de("xdotool search --onlyvisible --pid " + std::to_string(processo_.pid()) + " 2>/dev/null | tail -1");
      return !janela_.empty();
    });
  }
  bool focar() const {
    return !janela_.empty() && std::system(("xdotool windowfocus --sync " + janela_ + " >/dev/null 2>&1").c_str()) == 0;
  }
  const std::string& janela() const { return janela_; }
  // A Return into the focused terminal: `cat` writes it after whatever reached the terminal before it.
  bool marcar_o_fim() const { return std::system("xdotool key Return") == 0; }

 private:
  teste::ProcessoFilho processo_;
  std::string janela_;
};

class ColagemEmTerminais : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    if (!gtk) GTEST_SKIP() << "sem display";
    if (!tem("xdotool") || !tem("setxkbmap") || !tem("xclip")) GTEST_SKIP() << "faltam xdotool, setxkbmap ou xclip";
    servicos_->area_de_transferencia = area_;
    servicos_->foco = std::make_shared<JanelaEmFocoX11>();
    servicos_->injetor = std::make_shared<InjetorXTest>();
  }
  void TearDown() override { (void)std::system("setxkbmap -layout us -option '' >/dev/null 2>&1"); }

  // The paste of `texto` into the window in focus now.
  std::expected<ditado::Colagem, std::string> colar(const std::string& texto) {
    return ditado::colar_texto(*servicos_, tarefas_, relogio_, texto, Chamador::outra_linha);
  }
  void restaurar() { tarefas_.avancar(ditado::kLimiteDoRestauro); }

  LacoDoTeste laco_;
  std::shared_ptr<AreaDeTransferenciaGtk> area_ = std::make_shared<AreaDeTransferenciaGtk>(laco_, 60s);
  std::shared_ptr<ditado::ServicosDoDitado> servicos_ = std::make_shared<ditado::ServicosDoDitado>();
  plataforma::teste::AgendadorManual tarefas_;
  teste::RelogioManual relogio_;
};

// Each terminal gets the dictated bytes once, whatever the layout; the user's clipboard and selected text come
// back afterwards.
TEST_F(ColagemEmTerminais, OTextoChegaUmaVezEmCadaFamiliaEmQualquerLayout) {
  const std::vector<std::string> terminais{"xterm", "urxvt", "st"};
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "area.txt", "do usuário");
  pasta.escrever(pasta / "primaria.txt", "selecionado pelo usuário");
  numa_linha_de_trabalho([&] {
    const std::vector<std::pair<std::string, std::string>> layouts{
        {"us", "-layout us"},
        {"ru", "-layout ru"},  // Cyrillic alone: no key types "v"
        {"abnt2", "-layout br -model abnt2"},  // dead keys
        {"intl", "-layout us -variant intl"},
        {"dvorak", "-layout us -variant dvorak"},
        {"us-ru", "-layout us,ru"},  // the second group in force, as after the user's switch
    };
    for (const auto& [layout, argumentos] : layouts) {
      ASSERT_EQ(std::system(("setxkbmap -option '' " + argumentos).c_str()), 0) << layout;
      if (layout == "us-ru") {
        ASSERT_EQ(std::system("xdotool key --clearmodifiers ISO_Next_Group"), 0);
      }
      for (const std::string& programa : terminais) {
        if (!tem(programa.c_str())) continue;
        SCOPED_TRACE(programa + " em " + layout);
        const auto arquivo = pasta / (programa + "-" + layout + ".txt");
        teste::ProcessoFilho area({"xclip", "-quiet", "-selection", "clipboard", "-i", (pasta / "area.txt").string()},
                                  false, true);
        teste::ProcessoFilho primaria(
            {"xclip", "-quiet", "-selection", "primary", "-i", (pasta / "primaria.txt").string()}, false, true);
        ASSERT_TRUE(teste::aguardar_ate([&] {
          return saida_de("xclip -o -selection clipboard 2>/dev/null") == "do usuário" &&
                 saida_de("xclip -o -selection primary 2>/dev/null") == "selecionado pelo usuário";
        }));
        Terminal terminal(programa, arquivo);
        ASSERT_FALSE(terminal.janela().empty()) << "a janela não abriu";
        ASSERT_TRUE(teste::aguardar_ate([&] { return std::filesystem::exists(arquivo); }));
        ASSERT_TRUE(terminal.focar());
        const std::string texto = "ditado " + layout + " ção";
        const auto r = colar(texto);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, ditado::Colagem::colada);
        EXPECT_TRUE(teste::aguardar_ate([&] { return conteudo_de(arquivo) == texto; }, 10s)) << "chegou: " << conteudo_de(arquivo);
        restaurar();
        EXPECT_EQ(saida_de("xclip -o -selection clipboard 2>/dev/null"), "do usuário");
        // The xterm family took PRIMARY; st pastes CLIPBOARD and leaves it alone: both end as the user had them.
        EXPECT_EQ(saida_de("xclip -o -selection primary 2>/dev/null"), "selecionado pelo usuário");
        // A Return typed after it lands behind anything the terminal still had to take: a second paste would
        // show before it.
        ASSERT_TRUE(terminal.marcar_o_fim());
        EXPECT_TRUE(teste::aguardar_ate([&] { return conteudo_de(arquivo).ends_with('\n'); }, 10s));
        EXPECT_EQ(conteudo_de(arquivo), texto + "\n");
      }
    }
  });
}

// With the focus on no window, nothing is typed anywhere: the terminal that had the focus before gets nothing
// and the text waits on the clipboard.
TEST_F(ColagemEmTerminais, SemFocoNadaETeclado) {
  if (!tem("xterm")) GTEST_SKIP() << "sem xterm";
  teste::PastaTemporaria pasta;
  const auto arquivo = pasta / "xterm.txt";
  numa_linha_de_trabalho([&] {
    Terminal terminal("xterm", arquivo);
    ASSERT_TRUE(teste::aguardar_ate([&] { return std::filesystem::exists(arquivo); }));
    ASSERT_TRUE(terminal.focar());
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_WINDOW_NONE, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const auto r = colar("não vai");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, ditado::Colagem::sem_destino);
    EXPECT_EQ(saida_de("xclip -o -selection clipboard 2>/dev/null"), "não vai");
    // Given the focus back, the terminal shows what it got meanwhile: nothing.
    ASSERT_TRUE(terminal.focar());
    ASSERT_TRUE(terminal.marcar_o_fim());
    EXPECT_TRUE(teste::aguardar_ate([&] { return conteudo_de(arquivo).ends_with('\n'); }, 10s));
    EXPECT_EQ(conteudo_de(arquivo), "\n");
    restaurar();
    xcb_disconnect(c);
  });
}

// A click on the desktop pcmanfm draws gives the focus to it under openbox: nothing goes out, the text waits
// on the clipboard. What the desktop window receives is watched until a lone Shift, sent after the paste,
// arrives: no key comes before it.
TEST_F(ColagemEmTerminais, NaAreaDeTrabalhoNadaETeclado) {
  if (!tem("pcmanfm") || !tem("openbox") || !tem("xmodmap")) GTEST_SKIP() << "sem pcmanfm, openbox ou xmodmap";
  teste::PastaTemporaria pasta;
  numa_linha_de_trabalho([&] {
    teste::ProcessoFilho gerenciador({"openbox", "--sm-disable"}, false, true);
    ASSERT_TRUE(teste::aguardar_ate([] { return teste::ha_gerenciador_de_janelas(); }));
    teste::ProcessoFilho desktop({"env", "XDG_CONFIG_HOME=" + (pasta / "config").string(), "pcmanfm", "--desktop"},
                                 false, true);
    std::string janela;
    ASSERT_TRUE(teste::aguardar_ate([&] {
      janela = saida_de("xdotool search --onlyvisible --pid " + std::to_string(desktop.pid()) + " 2>/dev/null | tail -1");
      return !janela.empty();
    }));
    // Where no icon is: the bare desktop.
    ASSERT_EQ(std::system("xdotool mousemove 1100 700 click 1"), 0);
    ASSERT_TRUE(teste::aguardar_ate([&] { return saida_de("xdotool getactivewindow 2>/dev/null") == janela; }));

    // A key goes to the window under the pointer inside the focus window: each of the desktop's windows is
    // watched.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const std::uint32_t teclas = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    std::vector<xcb_window_t> vigiar{static_cast<xcb_window_t>(std::stoul(janela))};
    for (std::size_t i = 0; i < vigiar.size(); ++i) {
      xcb_change_window_attributes(c, vigiar[i], XCB_CW_EVENT_MASK, &teclas);
      if (auto* arvore = xcb_query_tree_reply(c, xcb_query_tree(c, vigiar[i]), nullptr)) {
        const xcb_window_t* filhas = xcb_query_tree_children(arvore);
        vigiar.insert(vigiar.end(), filhas, filhas + xcb_query_tree_children_length(arvore));
        std::free(arvore);
      }
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the selection is in place

    const auto r = colar("não vai");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, ditado::Colagem::sem_destino);
    EXPECT_EQ(saida_de("xclip -o -selection clipboard 2>/dev/null"), "não vai");

    // "keycode  50 = Shift_L NoSymbol Shift_L"
    const std::string linha = saida_de("xmodmap -pke | grep -m1 '= Shift_L'");
    const unsigned shift = static_cast<unsigned>(std::atoi(linha.substr(linha.find_first_of("0123456789")).c_str()));
    ASSERT_EQ(std::system("xdotool key Shift_L"), 0);
    std::vector<unsigned> antes;
    bool chegou = false;
    EXPECT_TRUE(teste::aguardar_ate([&] {
      while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
        const auto tipo = ev->response_type & 0x7f;
        const unsigned codigo = reinterpret_cast<xcb_key_press_event_t*>(ev)->detail;
        if (tipo == XCB_KEY_PRESS && codigo == shift) chegou = true;
        else if (tipo == XCB_KEY_PRESS && !chegou) antes.push_back(codigo);
        std::free(ev);
      }
      return chegou;
    })) << "o Shift não chegou à área de trabalho";
    EXPECT_EQ(antes, std::vector<unsigned>{});
    restaurar();
    xcb_disconnect(c);
  });
}

}  // namespace
}  // namespace vozelo::plataforma::linux
