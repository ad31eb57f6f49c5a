// The whole paste into real terminals on the test display: the GTK clipboard (and PRIMARY), the focus probe
// and the XTEST keys, into xterm, rxvt-unicode and st, each running `cat` into a file that is read back byte
// for byte; under a Latin layout and under a Cyrillic one alone (no key types "v"); into Terminology under a
// window manager; and no key at all where nothing has the focus or the bare desktop of a file manager has it.
// The layout is set with setxkbmap and put back to "us" at the end.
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
#include <utility>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apoio/laco_glib.hpp"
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

using teste::numa_linha_de_trabalho;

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

// The shell line that copies the terminal's input into `arquivo` byte for byte: raw and without echo.
std::string copiar_a_entrada_para(const std::filesystem::path& arquivo) {
  return "stty -icanon -echo; exec cat > '" + arquivo.string() + "'";
}

// A terminal running `cat` into `arquivo`, raw and without echo, its window in focus.
class Terminal {
 public:
  Terminal(const std::string& programa, const std::filesystem::path& arquivo)
      : Terminal({"env", "LC_ALL=C.UTF-8", programa, "-e", "sh", "-c", copiar_a_entrada_para(arquivo)}) {}
  explicit Terminal(std::vector<std::string> argv) : processo_(std::move(argv), false, true) {
    teste::aguardar_ate([&] {
      janela_ = saida_de("xdotool search --onlyvisible --pid " + std::to_string(processo_.pid()) + " 2>/dev/null | tail -1");
      return !janela_.empty();
    });
  }
  bool focar(const char* como = "windowfocus") const {
    return !janela_.empty() &&
           std::system(("xdotool " + std::string(como) + " --sync " + janela_ + " >/dev/null 2>&1").c_str()) == 0;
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
  // The user's copy, "do usuário", offered by xclip until the end of the scope.
  static std::unique_ptr<teste::ProcessoFilho> copia_do_usuario(const teste::PastaTemporaria& pasta) {
    pasta.escrever(pasta / "area.txt", "do usuário");
    auto dono = std::make_unique<teste::ProcessoFilho>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i", (pasta / "area.txt").string()},
        false, true);
    EXPECT_TRUE(teste::aguardar_ate([] { return saida_de("xclip -o -selection clipboard 2>/dev/null") == "do usuário"; }));
    return dono;
  }
  // Pastes `texto` into the terminal whose `cat` writes `arquivo`, once that runs and the window has the
  // focus: the bytes land in the file, and the user's clipboard is back after the restore.
  void colar_no_terminal(const Terminal& terminal, const std::filesystem::path& arquivo, const std::string& texto,
                         const char* foco = "windowfocus") {
    ASSERT_FALSE(terminal.janela().empty()) << "a janela não abriu";
    ASSERT_TRUE(teste::aguardar_ate([&] { return std::filesystem::exists(arquivo); }));
    ASSERT_TRUE(terminal.focar(foco));
    const auto r = colar(texto);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, ditado::Colagem::colada);
    EXPECT_TRUE(teste::aguardar_ate([&] { return conteudo_de(arquivo) == texto; }, 10s)) << "chegou: " << conteudo_de(arquivo);
    restaurar();
    EXPECT_EQ(saida_de("xclip -o -selection clipboard 2>/dev/null"), "do usuário");
  }

  teste::LacoGlib laco_;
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
        const std::string texto = "ditado " + layout + " ção";
        colar_no_terminal(terminal, arquivo, texto);
        if (HasFatalFailure()) return;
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

// Terminology draws nothing and takes no key without a window manager, and the first time it runs in a
// session it shows a scale dialog whose focused button takes the first Return. So under openbox, with that
// dialog closed in a first run, the second run gets the dictated bytes by Ctrl+Shift+V from CLIPBOARD, and
// the user's clipboard comes back.
TEST_F(ColagemEmTerminais, TerminologyRecebeOTextoPeloCtrlShiftV) {
  if (!tem("terminology") || !tem("openbox")) GTEST_SKIP() << "sem terminology ou openbox";
  teste::ProcessoFilho gerenciador({"openbox", "--sm-disable"}, false, true);
  ASSERT_TRUE(teste::aguardar_ate([] { return teste::ha_gerenciador_de_janelas(); }));
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "area.txt", "do usuário");
  const auto config = pasta / "config";
  const auto terminology = [&](const std::filesystem::path& arquivo) {
    return std::make_unique<Terminal>(std::vector<std::string>{
        "env", "LC_ALL=C.UTF-8", "XDG_CONFIG_HOME=" + config.string(), "terminology", "-e",
        copiar_a_entrada_para(arquivo)});  // one shell line: it runs the rest of its words itself
  };
  numa_linha_de_trabalho([&] {
    {
      auto primeira = terminology(pasta / "primeira.txt");
      ASSERT_FALSE(primeira->janela().empty()) << "a janela não abriu";
      // Returns go on until one reaches the first run's `cat` (the dialog is gone, or never came) or the
      // dialog has written the configuration; that run is thrown away.
      const auto fechado = config / "terminology" / "config" / "standard" / "base.cfg";
      ASSERT_TRUE(teste::aguardar_ate(
          [&] {
            (void)primeira->focar("windowactivate");
            (void)std::system("xdotool key Return >/dev/null 2>&1");
            return std::filesystem::exists(fechado) || !conteudo_de(pasta / "primeira.txt").empty();
          },
          30s))
          << "o terminology não passa as teclas adiante";
    }
    const auto arquivo = pasta / "terminology.txt";
    teste::ProcessoFilho area({"xclip", "-quiet", "-selection", "clipboard", "-i", (pasta / "area.txt").string()},
                              false, true);
    ASSERT_TRUE(teste::aguardar_ate([&] { return saida_de("xclip -o -selection clipboard 2>/dev/null") == "do usuário"; }));
    const std::string texto = "ditado no terminology ção";
    colar_no_terminal(*terminology(arquivo), arquivo, texto, "windowactivate");
  });
}

// alacritty asks for the clipboard from an X connection of its own, not the one of its window: its request
// is still the target's (the same process), so the user's content comes back on the usual schedule, not at
// the restore's bound, and the paste counts as taken.
TEST_F(ColagemEmTerminais, AlacrittyPedeDeOutraConexaoEAAreaDoUsuarioVoltaNaHora) {
  if (!tem("alacritty")) GTEST_SKIP() << "sem alacritty";
  teste::PastaTemporaria pasta;
  const auto arquivo = pasta / "alacritty.txt";
  numa_linha_de_trabalho([&] {
    const auto area = copia_do_usuario(pasta);
    Terminal terminal({"env", "LC_ALL=C.UTF-8", "LIBGL_ALWAYS_SOFTWARE=1", "alacritty", "-e", "sh", "-c",
                       copiar_a_entrada_para(arquivo)});
    ASSERT_FALSE(terminal.janela().empty()) << "a janela não abriu";
    ASSERT_TRUE(teste::aguardar_ate([&] { return std::filesystem::exists(arquivo); }));
    ASSERT_TRUE(terminal.focar());
    const std::string texto = "ditado no alacritty ção";
    const auto r = colar(texto);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, ditado::Colagem::colada);
    ASSERT_TRUE(teste::aguardar_ate([&] { return conteudo_de(arquivo) == texto; }, 10s)) << "chegou: " << conteudo_de(arquivo);
    EXPECT_TRUE(ditado::alvo_pediu_o_texto(*servicos_, relogio_));
    tarefas_.avancar(ditado::kEsperaDoRestauro);
    EXPECT_EQ(saida_de("xclip -o -selection clipboard 2>/dev/null"), "do usuário");
  });
}

// A window that takes the keystroke and never asks for the text (xev's) did not get the dictation: the
// paste is not confirmed, and the user's content is back at the restore's bound. A terminal that did ask is.
TEST_F(ColagemEmTerminais, SoOAlvoQuePediuOTextoContaComoColado) {
  if (!tem("xev") || !tem("xterm")) GTEST_SKIP() << "sem xev ou xterm";
  teste::PastaTemporaria pasta;
  const auto arquivo = pasta / "xterm.txt";
  numa_linha_de_trabalho([&] {
    const auto area = copia_do_usuario(pasta);
    {
      teste::ProcessoFilho xev({"xev", "-name", "vozelo-so-olha"}, false, true);
      std::string janela;
      ASSERT_TRUE(teste::aguardar_ate([&] {
        janela = saida_de("xdotool search --onlyvisible --name vozelo-so-olha 2>/dev/null | tail -1");
        return !janela.empty();
      }));
      ASSERT_EQ(std::system(("xdotool windowfocus --sync " + janela).c_str()), 0);
      const auto r = colar("ninguém lê");
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, ditado::Colagem::colada);  // the keystroke went out
      EXPECT_FALSE(ditado::alvo_pediu_o_texto(*servicos_, relogio_));
      restaurar();
      EXPECT_EQ(saida_de("xclip -o -selection clipboard 2>/dev/null"), "do usuário");
    }
    Terminal terminal("xterm", arquivo);
    ASSERT_TRUE(teste::aguardar_ate([&] { return std::filesystem::exists(arquivo); }));
    ASSERT_TRUE(terminal.focar());
    ASSERT_TRUE(colar("lido"));
    ASSERT_TRUE(teste::aguardar_ate([&] { return conteudo_de(arquivo) == "lido"; }, 10s)) << conteudo_de(arquivo);
    EXPECT_TRUE(ditado::alvo_pediu_o_texto(*servicos_, relogio_));
    restaurar();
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
