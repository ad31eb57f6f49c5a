// What the stand-in answers in its demonstration mode (the standalone server that scripts/rodar starts), so a
// newcomer trying the program meets what a new account meets: the week's quota from zero, renewing at the
// next week's start; the sign-up day as the account's age; a short release-notes list in the feed's own form;
// and rewrites that are the text itself, lightly tidied, saying plainly that the stand-in made them. Pure
// functions of their arguments; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vozelo::teste::demonstracao {

inline constexpr std::int64_t kTetoDaSemana = 2000;

// The Unix second at which the week after `agora_s` starts: the next Monday at 00:00 at UTC-3 (on a Monday,
// the one a week later).
std::int64_t proxima_virada_da_semana(std::int64_t agora_s);

// `unix_s` as the backend writes its dates: "2026-12-21T03:00:00.000000+00:00".
std::string data_e_hora(std::int64_t unix_s);

// The account's `Cota` record as compact JSON: `usadas` of the week's `kTetoDaSemana` words, renewing at
// `virada_s`.
std::string cota(std::int64_t usadas, std::int64_t virada_s);

// The release-notes feed ({"notas": [...]}) with a note for `versao` dated the day of `agora_s` (UTC-3), and
// one for the first version of its series when `versao` is a later one.
std::string novidades(std::string_view versao, std::int64_t agora_s);

// The rewrite of `texto` for the kind `tipo`: a first line that says it came from the stand-in and what it
// changed, a blank line, then the text with its spaces, capitals and final stop tidied ("profissional" also
// swaps a few informal words, "conciso" drops a few filler words).
std::string reescrita(std::string_view texto, std::string_view tipo);

}  // namespace vozelo::teste::demonstracao
