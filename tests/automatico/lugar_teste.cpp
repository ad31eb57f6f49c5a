/*
 * Checks how a program name and a window title become a key, a writing mode and a display name.
 * For browsers the title is cleaned and joined to the program name with "|", while other programs
 * are known by their name alone. modo_do_lugar consults the user's map before the built-in tables,
 * and modo_embutido_do_lugar leaves the user out of it.
 */
#include "automatico/lugar.hpp"

#include <gtest/gtest.h>

namespace vozelo::automatico {
namespace {

TEST(Lugar, TamanhosDasTabelas) {
  // The counts are pinned, so adding or removing a table entry also means updating this test.
  EXPECT_EQ(navegadores().size(), 10u);
  EXPECT_EQ(apps_embutidos().size(), 27u);
  EXPECT_EQ(sites_embutidos().size(), 24u);
  EXPECT_EQ(sufixos_de_navegador().size(), 9u);
  EXPECT_EQ(sufixos_de_navegador()[1].size(), 20u);
}

TEST(Lugar, ChavesENomes) {
  struct Caso {
    Lugar lugar;
    std::string chave;
    std::optional<std::string> modo;
    std::string nome;
  };
  // A leading counter or number is removed before the browser suffix. That is why "(3) - Google
  // Chrome" keeps "- google chrome": the space that the suffix begins with is already gone. A
  // known site replaces the whole title in the key, so the first row ends in "gmail". Program
  // names are compared with their case, so "Code.exe" gets no mode although "code.exe" does.
  const Caso casos[] = {
      {{"chrome.exe", "(12) Caixa de entrada - Gmail - Google Chrome"}, "chrome.exe|gmail", "email", "Gmail"},
      {{"msedge.exe", "Minha planilha - Microsoft Edge"}, "msedge.exe|minha planilha", std::nullopt, "Msedge"},
      {{"msedge.exe", "Minha planilha - Microsoft\u200B Edge"}, "msedge.exe|minha planilha", std::nullopt, "Msedge"},
      {{"firefox.exe", "Relatório — Mozilla Firefox"}, "firefox.exe|relatório", std::nullopt, "Firefox"},
      {{"chrome.exe", "2024 metas - Google Chrome"}, "chrome.exe|metas", std::nullopt, "Chrome"},
      {{"chrome.exe", "Nova guia - Google Chrome"}, "chrome.exe|nova guia", std::nullopt, "Chrome"},
      {{"chrome.exe", "(3) - Google Chrome"}, "chrome.exe|- google chrome", std::nullopt, "Chrome"},
      {{"chrome.exe", "(3) "}, "chrome.exe|", std::nullopt, "Chrome"},
      {{"chrome.exe", "Gmail e Claude"}, "chrome.exe|claude", "prompt", "Claude"},
      {{"opera.exe", "YouTube Studio - Opera"}, "opera.exe|youtube studio", "legenda", "Youtube Studio"},
      {{"brave.exe", "web.telegram.org"}, "brave.exe|web.telegram", "whatsapp", "Web.telegram"},
      {{"code.exe", "main.cpp"}, "code.exe", "prompt", "Code"},
      {{"code - insiders.exe", "x"}, "code - insiders.exe", "prompt", "Code - Insiders"},
      {{"Code.exe", "x"}, "Code.exe", std::nullopt, "Code"},
      {{"notion.exe", "x"}, "notion.exe", std::nullopt, "Notion"},
      {{"", "Gmail"}, "", std::nullopt, ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(chave_do_lugar(c.lugar), c.chave) << c.lugar.titulo;
    EXPECT_EQ(modo_do_lugar(c.lugar, {}), c.modo) << c.lugar.titulo;
    // With an empty user map both functions have to agree.
    EXPECT_EQ(modo_embutido_do_lugar(c.lugar), c.modo) << c.lugar.titulo;
    EXPECT_EQ(nome_do_lugar(c.lugar), c.nome) << c.lugar.titulo;
  }
}

TEST(Lugar, MapaDoUsuarioVemPrimeiro) {
  const Lugar gmail{"chrome.exe", "Gmail - Google Chrome"};
  const Lugar gmail_outlook{"chrome.exe", "Gmail importado do Outlook"};
  // The first member holds the user's own choices and the second the built-in entries switched
  // off.
  const MapaDoUsuario desligado{{}, {"gmail"}};
  EXPECT_EQ(modo_do_lugar(gmail_outlook, desligado), "email");  // through "outlook"
  EXPECT_EQ(modo_do_lugar(gmail, desligado), std::nullopt);
  EXPECT_EQ(modo_embutido_do_lugar(gmail), "email");  // the switch-off does not count here

  const MapaDoUsuario meu{{{"gmail", "prompt"}}, {}};
  EXPECT_EQ(modo_do_lugar(gmail, meu), "prompt");
  // The user's key is found anywhere in the title, whatever its case and whichever the browser.
  EXPECT_EQ(modo_do_lugar({"firefox.exe", "Caixa do GMAIL"}, meu), "prompt");

  // The same key is both mapped and switched off, and the user's mapping wins. With the mapping
  // gone, the switch-off leaves no mode.
  const MapaDoUsuario code{{{"code.exe", "email"}}, {"code.exe"}};
  EXPECT_EQ(modo_do_lugar({"code.exe", ""}, code), "email");
  EXPECT_EQ(modo_do_lugar({"code.exe", ""}, MapaDoUsuario{{}, {"code.exe"}}), std::nullopt);
}

TEST(Lugar, TituloCapitalizado) {
  EXPECT_EQ(titulo_capitalizado("creator  studio"), "Creator  Studio");
  // Only the first letter of each word changes and spacing is kept. Case mapping covers more than
  // ASCII and may lengthen the text, as ß becomes SS.
  EXPECT_EQ(titulo_capitalizado(" iPhone ß é"), " IPhone SS É");
  // The ending is removed as often as it repeats, but only in lower case.
  EXPECT_EQ(nome_da_chave("app.exe.exe"), "App");
  EXPECT_EQ(nome_da_chave("app.EXE"), "App.EXE");
}

}  // namespace
}  // namespace vozelo::automatico
