// Places (the program and window title in front of a dictation) and the built-in tables of automatic mode:
// the place key, the mode from the user's map and then the tables, the mode from the tables alone, and the
// names shown to the user. Browsers are told apart: for them the page in the title is the place. Every
// function is pure: no lock, no I/O, no log; callers of `modo_do_lugar` hold the `mapa_automatico` lock or own
// the map they pass.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "automatico/mapa_do_usuario.hpp"

namespace vozelo::automatico {

// `exe`: the executable file name without folder, lower case, empty when unknown; `titulo`: the window title.
struct Lugar {
  std::string exe;
  std::string titulo;
  bool operator==(const Lugar&) const = default;
};

struct Entrada {
  std::string_view chave;
  std::string_view modo;
};

std::span<const std::string_view> navegadores();
std::span<const Entrada> apps_embutidos();
std::span<const Entrada> sites_embutidos();
std::span<const std::string_view> sufixos_de_navegador();

bool e_navegador(std::string_view exe);

std::string chave_do_lugar(const Lugar& lugar);
std::optional<std::string> modo_do_lugar(const Lugar& lugar, const MapaDoUsuario& mapa);
std::optional<std::string> modo_embutido_do_lugar(const Lugar& lugar);
std::string nome_do_lugar(const Lugar& lugar);
std::string titulo_capitalizado(std::string_view texto);
std::string nome_da_chave(std::string_view chave);

}  // namespace vozelo::automatico
