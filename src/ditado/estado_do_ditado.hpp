// The visible state of a dictation ("vozelo:estado" and the reply of `estado_atual`) and the payloads of
// "vozelo:modo-do-ditado" and "vozelo:ditado". All five keys of `EstadoDoDitado` are always written, absent
// ones as null, in declared order; compact JSON. Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/registro.hpp"

namespace vozelo::ditado {

enum class Estado { ocioso, gravando, transcrevendo, colando, erro };
// Each state's text, in the enum's order.
inline constexpr std::array<std::string_view, 5> kTextosDoEstado{"ocioso", "gravando", "transcrevendo", "colando",
                                                                 "erro"};

struct EstadoDoDitado {
  Estado estado = Estado::ocioso;
  std::optional<std::string> texto;
  std::optional<std::string> erro;
  std::optional<std::uint64_t> ms;
  bool travado = false;
  bool operator==(const EstadoDoDitado&) const = default;
};

struct ModoDoDitado {
  std::string app;
  std::string modo_rotulo;
};

// The payload of "vozelo:ditado", once a dictation's text is done: whether it went outside the program, how
// many words it had, and whether it was pasted (false: nothing in focus could take it; it stayed on the
// clipboard and in the history).
struct DitadoConcluido {
  bool fora_do_app = false;
  std::uint64_t palavras = 0;
  bool colado = true;
};

std::string_view texto_do_estado(Estado e);

// The record as the JSON text of a command reply.
std::string serializar_estado(const EstadoDoDitado& e);

}  // namespace vozelo::ditado

template <>
struct vozelo::base::json::Conversor<vozelo::ditado::Estado> {
  static std::expected<vozelo::ditado::Estado, std::string> ler(const Valor& v);
  static Valor escrever(vozelo::ditado::Estado e) { return Valor(std::string(vozelo::ditado::texto_do_estado(e))); }
};

template <>
struct vozelo::base::json::Descricao<vozelo::ditado::EstadoDoDitado> {
  using R = vozelo::ditado::EstadoDoDitado;
  static constexpr auto campos = std::tuple{campo("estado", &R::estado), campo("texto", &R::texto),
                                            campo("erro", &R::erro), campo("ms", &R::ms),
                                            campo("travado", &R::travado)};
};

template <>
struct vozelo::base::json::Descricao<vozelo::ditado::ModoDoDitado> {
  using R = vozelo::ditado::ModoDoDitado;
  static constexpr auto campos = std::tuple{campo("app", &R::app), campo("modo_rotulo", &R::modo_rotulo)};
};

template <>
struct vozelo::base::json::Descricao<vozelo::ditado::DitadoConcluido> {
  using R = vozelo::ditado::DitadoConcluido;
  static constexpr auto campos = std::tuple{campo("fora_do_app", &R::fora_do_app), campo("palavras", &R::palavras),
                                            campo("colado", &R::colado)};
};
