/*
 * Turns the program and window title in front of a dictation into a key, a mode and a display
 * name. The lookups first ask whether the program is a browser: if so the lower-cased title is
 * searched for known sites, otherwise the executable name is compared whole. The mode lookup tries
 * the user's entries before the built-in tables, and a switched-off key hides its built-in entry.
 * An empty executable name gives an empty key and no mode.
 */
#include "automatico/lugar.hpp"

#include <algorithm>

#include "automatico/maiusculas.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace vozelo::automatico {
namespace {

constexpr std::string_view kNavegadores[] = {"arc.exe", "zen.exe", "brave.exe", "opera.exe", "chrome.exe", "msedge.exe", "firefox.exe", "vivaldi.exe", "opera_gx.exe", "librewolf.exe"};
constexpr Entrada kApps[] = {
    {"cursor.exe", "prompt"},
    {"code.exe", "prompt"},
    {"code - insiders.exe", "prompt"},
    {"windsurf.exe", "prompt"},
    {"zed.exe", "prompt"},
    {"devenv.exe", "prompt"},
    {"idea64.exe", "prompt"},
    {"pycharm64.exe", "prompt"},
    {"webstorm64.exe", "prompt"},
    {"rider64.exe", "prompt"},
    {"sublime_text.exe", "prompt"},
    {"windowsterminal.exe", "prompt"},
    {"wezterm-gui.exe", "prompt"},
    {"alacritty.exe", "prompt"},
    {"powershell.exe", "prompt"},
    {"pwsh.exe", "prompt"},
    {"cmd.exe", "prompt"},
    {"claude.exe", "prompt"},
    {"chatgpt.exe", "prompt"},
    {"whatsapp.exe", "whatsapp"},
    {"telegram.exe", "whatsapp"},
    {"discord.exe", "whatsapp"},
    {"slack.exe", "whatsapp"},
    {"olk.exe", "email"},
    {"outlook.exe", "email"},
    {"thunderbird.exe", "email"},
    {"hxoutlook.exe", "email"},
};
// Searched from the top for the first key contained in the title, so order decides: "github -
// slack" gives "prompt" because "github" stands first. Keys must be lower case, as the titles are
// lowered before the search.
constexpr Entrada kSites[] = {
    {"youtube studio", "legenda"},
    {"instagram", "legenda"},
    {"tiktok", "legenda"},
    {"buffer", "legenda"},
    {"metricool", "legenda"},
    {"creator studio", "legenda"},
    {"chatgpt", "prompt"},
    {"claude", "prompt"},
    {"gemini", "prompt"},
    {"perplexity", "prompt"},
    {"copilot", "prompt"},
    {"github", "prompt"},
    {"stack overflow", "prompt"},
    {"localhost", "prompt"},
    {"whatsapp", "whatsapp"},
    {"web.telegram", "whatsapp"},
    {"discord", "whatsapp"},
    {"slack", "whatsapp"},
    {"messenger", "whatsapp"},
    {"gmail", "email"},
    {"outlook", "email"},
    {"superhuman", "email"},
    {"proton mail", "email"},
    {"zoho mail", "email"},
};
static_assert(std::size(kNavegadores) == 10 && std::size(kApps) == 27 && std::size(kSites) == 24);

// Lower case, because they are cut from a lowered title. Edge appears twice, with and without the
// zero-width space in its name.
constexpr std::string_view kSufixos[] = {
    " - google chrome",    " - microsoft\u200B edge", " - microsoft edge", " \u2014 mozilla firefox",
    " - mozilla firefox",  " - brave",                " - opera",          " - vivaldi",
    " and 1 more page - personal",
};

bool contem(std::string_view texto, std::string_view parte) { return texto.find(parte) != std::string_view::npos; }

const Entrada* primeiro_site(std::string_view titulo_minusculo) {
  for (const Entrada& s : kSites)
    if (contem(titulo_minusculo, s.chave)) return &s;
  return nullptr;
}

}  // namespace

std::span<const std::string_view> navegadores() { return kNavegadores; }
std::span<const Entrada> apps_embutidos() { return kApps; }
std::span<const Entrada> sites_embutidos() { return kSites; }
std::span<const std::string_view> sufixos_de_navegador() { return kSufixos; }

bool e_navegador(std::string_view exe) { return std::ranges::find(kNavegadores, exe) != std::end(kNavegadores); }

// For a page of no known site the key is the cleaned title: "(3) Inbox - Google Chrome" in
// chrome.exe becomes "chrome.exe|inbox". Dropping leading digits and brackets keeps the key the
// same while an unread count changes.
std::string chave_do_lugar(const Lugar& lugar) {
  if (lugar.exe.empty()) return {};
  if (!e_navegador(lugar.exe)) return lugar.exe;
  std::string t = base::minusculas(lugar.titulo);
  if (const Entrada* site = primeiro_site(t)) return lugar.exe + "|" + std::string(site->chave);
  const std::size_t comeco = t.find_first_not_of("0123456789() ");
  // A title made only of such characters has no start to keep and is emptied, giving
  // "chrome.exe|".
  t.erase(0, comeco == std::string::npos ? t.size() : comeco);
  for (std::string_view sufixo : kSufixos)
    if (const std::size_t pos = t.rfind(sufixo); pos != std::string::npos) t.erase(pos);
  return lugar.exe + "|" + std::string(base::aparar(t));
}

std::optional<std::string> modo_do_lugar(const Lugar& lugar, const MapaDoUsuario& mapa) {
  if (lugar.exe.empty()) return std::nullopt;
  if (e_navegador(lugar.exe)) {
    const std::string t = base::minusculas(lugar.titulo);
    for (const auto& [chave, modo] : mapa.meus)
      if (contem(t, base::minusculas(chave))) return modo;
    // A switched-off site is passed over and the search goes on: with "github" off, "github -
    // slack" falls to "slack" and gives "whatsapp".
    for (const Entrada& s : kSites)
      if (contem(t, s.chave) && std::ranges::find(mapa.desligados, s.chave) == mapa.desligados.end())
        return std::string(s.modo);
    return std::nullopt;
  }
  for (const auto& [chave, modo] : mapa.meus)
    if (chave == lugar.exe) return modo;
  // Checked after the user's own entries, so an entry of theirs wins over a switch-off, and before
  // the table, which would otherwise bring the mode back.
  if (std::ranges::find(mapa.desligados, lugar.exe) != mapa.desligados.end()) return std::nullopt;
  for (const Entrada& a : kApps)
    if (a.chave == lugar.exe) return std::string(a.modo);
  return std::nullopt;
}

std::optional<std::string> modo_embutido_do_lugar(const Lugar& lugar) {
  if (lugar.exe.empty()) return std::nullopt;
  if (e_navegador(lugar.exe)) {
    const Entrada* site = primeiro_site(base::minusculas(lugar.titulo));
    return site ? std::optional<std::string>(site->modo) : std::nullopt;
  }
  for (const Entrada& a : kApps)
    if (a.chave == lugar.exe) return std::string(a.modo);
  return std::nullopt;
}

std::string nome_do_lugar(const Lugar& lugar) {
  if (e_navegador(lugar.exe))
    if (const Entrada* site = primeiro_site(base::minusculas(lugar.titulo))) return titulo_capitalizado(site->chave);
  return nome_da_chave(lugar.exe);
}

// Raises the first character of the text and of each piece after a space; the rest is copied byte
// for byte. "code - insiders" becomes "Code - Insiders", but "web.telegram" becomes
// "Web.telegram".
std::string titulo_capitalizado(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  bool inicio_de_pedaco = true;
  std::size_t pos = 0;
  while (pos < texto.size()) {
    const std::size_t antes = pos;
    // An undecodable sequence at the start of a piece is written as U+FFFD; further in, its bytes
    // are kept.
    const char32_t p = base::proximo_ponto(texto, pos).value_or(U'\uFFFD');
    if (p == U' ') {
      saida.push_back(' ');
      inicio_de_pedaco = true;
    } else if (inicio_de_pedaco) {
      anexar_maiuscula(saida, p);
      inicio_de_pedaco = false;
    } else {
      saida.append(texto.substr(antes, pos - antes));
    }
  }
  return saida;
}

std::string nome_da_chave(std::string_view chave) {
  while (chave.ends_with(".exe")) chave.remove_suffix(4);
  return titulo_capitalizado(chave);
}

}  // namespace vozelo::automatico
