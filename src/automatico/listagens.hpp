// The records of the automatic-mode listings a page reads: one program or site of a mode (`apps_dos_modos`
// and the edits, per style id) and one place a dictation went to in this run (`lugares_vistos`). Plain
// records, written with their keys in declared order.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "base/registro.hpp"

namespace vozelo::automatico {

struct AppDoModo {
  std::string chave;
  std::string nome;
  bool embutido = false;  // a built-in entry, not one the user added
};

struct LugarVisto {
  std::string chave;
  std::string nome;
  std::optional<std::string> modo_hoje;  // the name of the mode it goes to now (null: none)
};

}  // namespace vozelo::automatico

template <>
struct vozelo::base::json::Descricao<vozelo::automatico::AppDoModo> {
  using A = vozelo::automatico::AppDoModo;
  static constexpr auto campos =
      std::tuple{campo("chave", &A::chave), campo("nome", &A::nome), campo("embutido", &A::embutido)};
};

template <>
struct vozelo::base::json::Descricao<vozelo::automatico::LugarVisto> {
  using L = vozelo::automatico::LugarVisto;
  static constexpr auto campos =
      std::tuple{campo("chave", &L::chave), campo("nome", &L::nome), campo("modo_hoje", &L::modo_hoje)};
};
