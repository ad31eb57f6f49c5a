// The whole paste into real terminals on the test display: the GTK clipboard (and PRIMARY), the focus probe
// and the XTEST keys, into xterm, rxvt-unicode and st, each running `cat` into a file that is read back byte
// for byte; under a Latin layout and under a Cyrillic one alone (no key types "v"); and no key at all where
// nothing has the focus. The layout is set with setxkbmap and put back to "us" at the end.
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

#include "apoio/laco_glib.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "apoio/relogio_manual.hpp"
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
        std::this_thread::sleep_for(200ms);  // a second paste would have landed by now
        EXPECT_EQ(conteudo_de(arquivo), texto);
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
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(conteudo_de(arquivo), "");
    restaurar();
    xcb_disconnect(c);
  });
}

}  // namespace
}  // namespace vozelo::plataforma::linux
