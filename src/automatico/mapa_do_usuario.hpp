// The user's automatic-mode map: programs and sites the user put in a mode, and built-in entries the user
// switched off. A plain record; the shared state holds it behind its own lock.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/registro.hpp"

namespace vozelo::automatico {

struct MapaDoUsuario {
  std::vector<std::pair<std::string, std::string>> meus;  // (key, mode), oldest first
  std::vector<std::string> desligados;                     // built-in keys switched off
  bool operator==(const MapaDoUsuario&) const = default;
};

}  // namespace vozelo::automatico

template <>
struct vozelo::base::json::Descricao<vozelo::automatico::MapaDoUsuario> {
  using M = vozelo::automatico::MapaDoUsuario;
  static constexpr auto campos = std::tuple{campo("meus", &M::meus), campo("desligados", &M::desligados)};
};
