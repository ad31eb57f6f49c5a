// The foreground probes over the window double, and the program-name tables every port shares.
#include <gtest/gtest.h>

#include "foco/foco.hpp"
#include "plataforma/nomes_dos_programas.hpp"
#include "plataforma/teste/duplas.hpp"

namespace vozelo::foco {
namespace {

using plataforma::teste::JanelaDescrita;
using plataforma::teste::JanelaEmFocoFalsa;

TEST(Foco, AppDaJanelaUsaODonoRaiz) {
  JanelaEmFocoFalsa f;
  f.abrir(0x10, {"Documento - Editor", "Editor.exe", "Editor", 42, 0, false, false});
  f.abrir(0x11, {"Salvar como", "outro.exe", "Dialogo", 42, 0x10, false, false});
  EXPECT_EQ(app_da_janela(f, 0x11), (std::pair<std::string, std::string>{"Editor.exe", "Documento - Editor"}));
  EXPECT_EQ(app_da_janela(f, 0), (std::pair<std::string, std::string>{}));
  // A window that closed between two requests reads as unknown.
  f.fechar(0x10);
  f.fechar(0x11);
  EXPECT_EQ(app_da_janela(f, 0x11), (std::pair<std::string, std::string>{}));
  EXPECT_EQ(descrever_janela(f, 0x11, 7), "hwnd=0x11 classe= pid=0 (eu=7)");
  EXPECT_FALSE(janela_e_nossa(f, 0x11));
  EXPECT_FALSE(e_menu_iniciar(f, 0x11));
}

TEST(Foco, Descricao) {
  JanelaEmFocoFalsa f;
  f.abrir(0x1a2b, {"t", "a.exe", "Gnome-terminal", 99, 0, false, false});
  EXPECT_EQ(descrever_janela(f, 0x1a2b, 7), "hwnd=0x1a2b classe=Gnome-terminal pid=99 (eu=7)");
  EXPECT_EQ(descrever_janela(f, 0, 7), "nenhuma");
}

TEST(Foco, TituloCortadoEmUnidadesUtf16) {
  struct Caso {
    std::string titulo;
    std::size_t bytes;
  };
  const std::string a511(511, 'a');
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const std::vector<Caso> casos{
      {a511, 511},
      {a511 + "b", 511},
      {std::string(510, 'a') + emoji, 510},  // the pair would pass 511 units: cut before it
      {std::string(509, 'a') + emoji, 513},
      {"ab\xFF" "c", 6},  // the bad byte becomes U+FFFD (3 bytes)
  };
  for (const auto& c : casos) EXPECT_EQ(cortar_titulo(c.titulo).size(), c.bytes) << c.titulo.size();
}

TEST(NomesDosProgramas, ExecutavelComoAsTabelasConhecem) {
  const std::vector<std::pair<std::string, std::string>> casos{
      {"google-chrome", "chrome.exe"}, {"chromium", "chrome.exe"}, {"firefox-esr", "firefox.exe"},
      {"code", "code.exe"},            {"gedit", "gedit.exe"},     {"já.EXE", "já.EXE"},
      {"", ""}};
  for (const auto& [linux, esperado] : casos) EXPECT_EQ(plataforma::nome_de_executavel(linux), esperado) << linux;
}

TEST(NomesDosProgramas, TerminaisColamComCtrlShiftV) {
  using plataforma::AtalhoDeColar;
  EXPECT_EQ(plataforma::atalho_de_colar("Gnome-terminal"), AtalhoDeColar::ctrl_shift_v);
  EXPECT_EQ(plataforma::atalho_de_colar("konsole"), AtalhoDeColar::ctrl_shift_v);
  EXPECT_EQ(plataforma::atalho_de_colar("Gedit"), AtalhoDeColar::ctrl_v);
  EXPECT_EQ(plataforma::atalho_de_colar(""), AtalhoDeColar::ctrl_v);
}

// Each terminal family with the paste it really takes: the xterm family has no default key for CLIPBOARD and
// pastes PRIMARY with Shift+Insert (their Ctrl+Shift+V types a literal ^V).
TEST(NomesDosProgramas, CadaFamiliaDeTerminalColaComOQueAceita) {
  using plataforma::AtalhoDeColar;
  using plataforma::FormaDeColar;
  using plataforma::SelecaoDeColar;
  const FormaDeColar primaria{AtalhoDeColar::shift_insert, SelecaoDeColar::primaria};
  const FormaDeColar ctrl_shift_v{AtalhoDeColar::ctrl_shift_v, SelecaoDeColar::area};
  const FormaDeColar ctrl_v{AtalhoDeColar::ctrl_v, SelecaoDeColar::area};
  const std::vector<std::pair<std::string, FormaDeColar>> casos{
      {"XTerm", primaria},         {"UXTerm", primaria},          {"URxvt", primaria},
      {"Rxvt", primaria},          {"Eterm", primaria},           {"st-256color", ctrl_shift_v},
      {"terminator", ctrl_shift_v}, {"Mate-terminal", ctrl_shift_v}, {"Tilix", ctrl_shift_v},
      {"Sakura", ctrl_shift_v},    {"cool-retro-term", ctrl_shift_v}, {"Gedit", ctrl_v},
      {"xterminal", ctrl_v},       {"", ctrl_v}};
  for (const auto& [classe, forma] : casos) EXPECT_EQ(plataforma::forma_de_colar(classe), forma) << classe;
}

}  // namespace
}  // namespace vozelo::foco
