/*
 * Turns the text of a hotkey into sets of virtual keys and answers questions about the result.
 * `ler_combinacao` cuts the text at each "+" and has `teclas_do_nome` translate the pieces; the
 * predicates then work on key numbers alone. `validar_atalho` joins both halves into the rule for
 * the dictation combination.
 */
#include "hotkey/combinacao.hpp"

#include <algorithm>
#include <string>

namespace vozelo::hotkey {
namespace {

// The result is a view into the caller's text, so it lives no longer than that text.
std::string_view aparar_ascii(std::string_view t) {
  const auto espaco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!t.empty() && espaco(t.front())) t.remove_prefix(1);
  while (!t.empty() && espaco(t.back())) t.remove_suffix(1);
  return t;
}

std::string minusculas_ascii(std::string_view t) {
  std::string s(t);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "5", "05", "+5": the number of a function key, 1 to 24.
std::optional<int> numero_de_funcao(std::string_view resto) {
  if (!resto.empty() && resto.front() == '+') resto.remove_prefix(1);
  if (resto.empty()) return std::nullopt;
  int n = 0;
  for (const char c : resto) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    // Stopping as soon as the number passes 24 also keeps a long run of digits from overflowing
    // `n`.
    if (n > 24) return std::nullopt;
  }
  if (n < 1) return std::nullopt;
  return n;
}

}  // namespace

std::optional<Token> teclas_do_nome(std::string_view bruto) {
  const std::string t = minusculas_ascii(aparar_ascii(bruto));
  if (t == "ctrl" || t == "control") return Token{kCtrlEsquerdo, kCtrlDireito, kCtrlQualquer};
  if (t == "alt") return Token{kAltEsquerdo, kAltDireito, kAltQualquer};
  if (t == "shift") return Token{kShiftEsquerdo, kShiftDireito, kShiftQualquer};
  // Windows has no side-less code for this key, so the token holds just the two sides.
  if (t == "win" || t == "cmd" || t == "meta" || t == "super") return Token{kWinEsquerdo, kWinDireito};
  if (t == "tab") return Token{9};
  if (t == "esc" || t == "escape") return Token{27};
  if (t == "space") return Token{32};
  if (t == "capslock") return Token{20};
  if (!t.empty() && t.front() == 'f') {
    // F1 is virtual key 112, hence the 111: "f8" gives 119 and "f24" gives 135.
    if (const auto n = numero_de_funcao(std::string_view(t).substr(1))) return Token{static_cast<TeclaVirtual>(111 + *n)};
    return std::nullopt;
  }
  if (t.size() == 1) {
    const char c = t.front();
    // Windows numbers letter keys by their uppercase ASCII code, so "d" becomes 68.
    if (c >= 'a' && c <= 'z') return Token{static_cast<TeclaVirtual>(c - 'a' + 'A')};
    if (c >= '0' && c <= '9') return Token{static_cast<TeclaVirtual>(c)};
  }
  return std::nullopt;
}

std::optional<Combinacao> ler_combinacao(std::string_view texto) {
  Combinacao c;
  std::size_t inicio = 0;
  // `<=` admits the position just past a trailing "+", where `substr` yields an empty piece. Empty
  // pieces are skipped, so "ctrl++d" reads like "ctrl+d", while an unknown piece rejects the whole
  // text.
  while (inicio <= texto.size()) {
    const std::size_t mais = texto.find('+', inicio);
    const std::string_view peca =
        aparar_ascii(texto.substr(inicio, mais == std::string_view::npos ? std::string_view::npos : mais - inicio));
    if (!peca.empty()) {
      auto token = teclas_do_nome(peca);
      if (!token) return std::nullopt;
      c.push_back(std::move(*token));
    }
    if (mais == std::string_view::npos) break;
    inicio = mais + 1;
  }
  if (c.empty()) return std::nullopt;
  return c;
}

bool e_modificador(TeclaVirtual t) {
  return t == kShiftQualquer || t == kCtrlQualquer || t == kAltQualquer || t == kWinEsquerdo || t == kWinDireito ||
         (t >= kShiftEsquerdo && t <= kAltDireito);
}

std::vector<TeclaVirtual> modificadores_de(std::initializer_list<const Combinacao*> combinacoes) {
  std::vector<TeclaVirtual> r;
  for (const Combinacao* c : combinacoes)
    if (c)
      for (const Token& token : *c)
        for (const TeclaVirtual k : token)
          if (e_modificador(k) && std::ranges::find(r, k) == r.end()) r.push_back(k);
  return r;
}

bool so_modificadores(const Combinacao& c) {
  return std::ranges::all_of(c, [](const Token& t) { return std::ranges::all_of(t, e_modificador); });
}

bool tem_modificador(const Combinacao& c) {
  return std::ranges::any_of(c, [](const Token& t) { return std::ranges::all_of(t, e_modificador); });
}

bool contem_tecla(const Combinacao& c, TeclaVirtual tecla) {
  return std::ranges::any_of(c, [&](const Token& t) { return std::ranges::find(t, tecla) != t.end(); });
}

bool validar_atalho(std::string_view texto) {
  const auto c = ler_combinacao(texto);
  if (!c) return false;
  if (tem_modificador(*c)) return true;
  // With no modifier, a lone key from 112 (F1) to 135 (F24) is required: "F8" passes, "d" and
  // "F8+F9" do not.
  return c->size() == 1 &&
         std::ranges::all_of(c->front(), [](TeclaVirtual t) { return t >= 112 && t <= 135; });
}

}  // namespace vozelo::hotkey
