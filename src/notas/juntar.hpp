// Two pages edit the same notes: a save says which list its change started from, and the change is laid
// over what the file holds now instead of over that older list, so a save never writes over what the other
// page stored after this page last read. Pure; any thread; linear in the lists (notes are found by id
// through an index).
//
// Per note, a field the page changed takes the page's value and any other keeps the file's. A note the
// page made is added, one it removed goes unless the other page changed it since (that change stays), one
// the other page made or removed meanwhile stays made or removed unless this page changed it. When both
// changed the same text (the body, the title), the two are merged by notas/juntar_textos.hpp. The later
// `atualizada_em` of the two is kept.
#pragma once

#include <string>
#include <vector>

#include "notas/juntar_textos.hpp"
#include "notas/notas.hpp"

namespace vozelo::notas {

// What a page's change started from, as a save carries it without sending the list twice: the notes the
// page changed or removed, as they were before (`antes`), and the ids of the notes it made (`novas`). Every
// other note of the page's list was then as the page sends it.
struct Partida {
  std::vector<Nota> antes;
  std::vector<std::string> novas;
  bool operator==(const Partida&) const = default;
};

// The starting point of `pagina` when its change started from the whole list `base`.
Partida partida_de(const std::vector<Nota>& base, const std::vector<Nota>& pagina);

struct NotasJuntadas {
  std::vector<Nota> lista;
  bool juntou = false;  // false: the file still held the list the change started from, and this is the page's
};

// `atual` is the list as the file reads now (bodies cut to the stored length); `pagina` and its starting
// point as the page sent them.
NotasJuntadas juntar_notas(const Partida& partida, std::vector<Nota> pagina, const std::vector<Nota>& atual);
NotasJuntadas juntar_notas(const std::vector<Nota>& base, std::vector<Nota> pagina, const std::vector<Nota>& atual);

}  // namespace vozelo::notas
