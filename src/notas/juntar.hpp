// Two pages edit the same notes: a save says which list its change started from (`base`), and the change is
// laid over what the file holds now instead of over that older list, so a save never writes over what the
// other page stored after this page last read. Pure; any thread.
//
// Per note, a field the page changed takes the page's value and any other keeps the file's. A note the
// page made is added, one it removed goes unless the other page changed it since (that change stays), one
// the other page made or removed meanwhile stays made or removed unless this page changed it. When both
// changed the same text (the body, the title), both changes go in: where they touch different places each
// lands in its place; where they overlap, the stored text of that stretch is followed by this page's, so
// nothing either page wrote is dropped. The later `atualizada_em` of the two is kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "notas/notas.hpp"

namespace vozelo::notas {

struct NotasJuntadas {
  std::vector<Nota> lista;
  bool juntou = false;  // false: the file still held `base`, and the list is the page's as sent
};

// `atual` is the list as the file reads now (bodies cut to the stored length); `base` and `pagina` as the
// page sent them.
NotasJuntadas juntar_notas(const std::vector<Nota>& base, std::vector<Nota> pagina, const std::vector<Nota>& atual);

// Both changes of one text, `nosso` and `deles`, each made from `base`. Cuts fall on character
// boundaries and outside markup tags and character references, so the result stays well-formed HTML.
std::string juntar_textos(std::string_view base, std::string_view nosso, std::string_view deles);

}  // namespace vozelo::notas
