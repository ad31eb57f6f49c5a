// Hotkey combinations as the settings write them ("Win+Alt", "ctrl+shift+d", "F8"): tokens separated by
// "+", each standing for a set of alternative Windows virtual keys (the settings, the pages and every port
// speak Windows key numbers). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace vozelo::hotkey {

using TeclaVirtual = std::uint32_t;

// The modifier keys, as Windows numbers them: each side apart, and the side-less codes some sources report.
inline constexpr TeclaVirtual kShiftEsquerdo = 160, kShiftDireito = 161, kCtrlEsquerdo = 162, kCtrlDireito = 163,
                              kAltEsquerdo = 164, kAltDireito = 165, kWinEsquerdo = 91, kWinDireito = 92;
inline constexpr TeclaVirtual kShiftQualquer = 16, kCtrlQualquer = 17, kAltQualquer = 18;
// One token: the alternative keys, any of which holds it.
using Token = std::vector<TeclaVirtual>;
using Combinacao = std::vector<Token>;

// The alternative keys of one token, or nothing when the token is unknown.
std::optional<Token> teclas_do_nome(std::string_view token);

// The combination of a text, or nothing when a token is unknown or no token remains.
std::optional<Combinacao> ler_combinacao(std::string_view texto);

bool e_modificador(TeclaVirtual tecla);
// The modifier keys of the combinations, each once, in the order they appear.
std::vector<TeclaVirtual> modificadores_de(std::initializer_list<const Combinacao*> combinacoes);
// Every alternative of every token is a modifier (true for an empty combination).
bool so_modificadores(const Combinacao& c);
// At least one token consists only of modifier keys.
bool tem_modificador(const Combinacao& c);
bool contem_tecla(const Combinacao& c, TeclaVirtual tecla);

// Whether the text would be accepted as the dictation combination: it parses, and it has a modifier token
// or it is one single function key (F1 to F24).
bool validar_atalho(std::string_view texto);

}  // namespace vozelo::hotkey
