// How a record type reads and writes itself as JSON with the strict rules of base/json.hpp, declared in a
// few lines instead of a hand-written parser per record:
//
//   struct Cota { std::int64_t usados = 0; std::optional<std::string> plano; };
//   template <> struct vozelo::base::json::Descricao<Cota> {
//     static constexpr auto campos = std::tuple{campo("usados", &Cota::usados), campo("plano", &Cota::plano)};
//   };
//
// Reading an object: keys in any order, unknown keys skipped, an absent key keeps the field's default (the
// value in the record given as base, by default a value-initialised record), null only for `std::optional`
// fields, integers range-checked, fractions refused for integer fields. When the description sets
// `aceita_lista = true`, an array is read as the fields in declared order (shorter: defaults for the rest;
// longer: refused). Writing: an object with the keys in declared order; absent optionals as null unless the
// field is declared with `campo_omissivel`. A failure never yields a partial record. A value given as an
// rvalue (what `ler_de_texto` parsed) gives its texts up to the record instead of copying them; a `Conversor`
// may offer `ler(Valor&&)` for that, and one that does not is handed the value as `const Valor&`. Pure; any
// thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/json.hpp"

namespace vozelo::base::json {

// Specialised by each record type with `static constexpr auto campos = std::tuple{campo(...), ...};`.
template <class R>
struct Descricao;

template <class R>
concept Registro = requires { Descricao<R>::campos; };

template <class R, class T>
struct Campo {
  std::string_view chave;
  T R::*membro;
  bool omissivel = false;
};

template <class R, class T>
constexpr Campo<R, T> campo(std::string_view chave, T R::*membro) {
  return {chave, membro, false};
}

// A field whose key is left out of the written object when the optional is empty.
template <class R, class T>
constexpr Campo<R, T> campo_omissivel(std::string_view chave, T R::*membro) {
  return {chave, membro, true};
}

// A field of a base record as a field of a record derived from it, so the derived record's description can
// list the base's fields (`campos_herdados`) before its own and write them at the same level.
template <class D, class B, class T>
  requires std::derived_from<D, B>
constexpr Campo<D, T> campo_herdado(const Campo<B, T>& c) {
  return {c.chave, c.membro, c.omissivel};
}

template <class D, class... C>
constexpr auto campos_herdados(const std::tuple<C...>& campos) {
  return std::apply([](const auto&... c) { return std::tuple{campo_herdado<D>(c)...}; }, campos);
}

inline std::string tipo_invalido(const Valor& v, std::string_view esperado) {
  return fmt::format("tipo inválido: {}, esperava {}", descrever(v), esperado);
}

// Reads and writes one C++ type. Specialise it for a type of your own (an enum kept as text, say).
template <class T, class = void>
struct Conversor;

template <>
struct Conversor<Valor> {
  static std::expected<Valor, std::string> ler(const Valor& v) { return v; }
  static std::expected<Valor, std::string> ler(Valor&& v) { return std::move(v); }
  static Valor escrever(const Valor& v) { return v; }
};

template <>
struct Conversor<bool> {
  static std::expected<bool, std::string> ler(const Valor& v) {
    if (const bool* b = v.booleano()) return *b;
    return std::unexpected(tipo_invalido(v, "um booleano"));
  }
  static Valor escrever(bool b) { return Valor(b); }
};

template <>
struct Conversor<std::string> {
  static std::expected<std::string, std::string> ler(const Valor& v) {
    if (const std::string* s = v.texto()) return *s;
    return std::unexpected(tipo_invalido(v, "um texto"));
  }
  static std::expected<std::string, std::string> ler(Valor&& v) {
    if (std::string* s = v.texto()) return std::move(*s);
    return std::unexpected(tipo_invalido(v, "um texto"));
  }
  static Valor escrever(const std::string& s) { return Valor(s); }
};

template <class T>
struct Conversor<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::expected<T, std::string> ler(const Valor& v) {
    const Inteiro* i = v.inteiro();
    if (!i) return std::unexpected(tipo_invalido(v, "um número inteiro"));
    const auto fora = [&] {
      return std::unexpected(fmt::format("valor fora do intervalo: {}, esperava um inteiro de {} a {}",
                                         descrever(v), std::numeric_limits<T>::min(),
                                         std::numeric_limits<T>::max()));
    };
    if constexpr (std::is_signed_v<T>) {
      const auto x = i->como_i64();
      if (!x || *x < std::numeric_limits<T>::min() || *x > std::numeric_limits<T>::max()) return fora();
      return static_cast<T>(*x);
    } else {
      const auto x = i->como_u64();
      if (!x || *x > std::numeric_limits<T>::max()) return fora();
      return static_cast<T>(*x);
    }
  }
  static Valor escrever(T x) {
    if constexpr (std::is_signed_v<T>)
      return Valor(static_cast<long long>(x));
    else
      return Valor(static_cast<unsigned long long>(x));
  }
};

template <class T>
struct Conversor<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::expected<T, std::string> ler(const Valor& v) {
    if (const double* d = v.real()) return static_cast<T>(*d);
    if (const Inteiro* i = v.inteiro(); i && !i->excede) return static_cast<T>(i->como_real());
    return std::unexpected(tipo_invalido(v, "um número"));
  }
  static Valor escrever(T x) { return Valor(static_cast<double>(x)); }
};

template <class T>
struct Conversor<std::optional<T>> {
  template <class V>
    requires std::same_as<std::remove_cvref_t<V>, Valor>
  static std::expected<std::optional<T>, std::string> ler(V&& v) {
    if (v.e_nulo()) return std::optional<T>{};
    auto x = Conversor<T>::ler(std::forward<V>(v));
    if (!x) return std::unexpected(std::move(x.error()));
    return std::optional<T>{std::move(*x)};
  }
  static Valor escrever(const std::optional<T>& x) { return x ? Conversor<T>::escrever(*x) : Valor(); }
};

template <class T>
struct Conversor<std::vector<T>> {
  template <class V>
    requires std::same_as<std::remove_cvref_t<V>, Valor>
  static std::expected<std::vector<T>, std::string> ler(V&& v) {
    auto* l = v.lista();
    if (!l) return std::unexpected(tipo_invalido(v, "uma lista"));
    std::vector<T> saida;
    saida.reserve(l->size());
    for (std::size_t k = 0; k < l->size(); ++k) {
      auto x = Conversor<T>::ler(static_cast<std::conditional_t<std::is_lvalue_reference_v<V> ||
                                                                     std::is_const_v<std::remove_reference_t<V>>,
                                                                 const Valor&, Valor&&>>((*l)[k]));
      if (!x) return std::unexpected(fmt::format("no item {}: {}", k, x.error()));
      saida.push_back(std::move(*x));
    }
    return saida;
  }
  static Valor escrever(const std::vector<T>& xs) {
    Lista l;
    l.reserve(xs.size());
    for (const auto& x : xs) l.push_back(Conversor<T>::escrever(x));
    return Valor(std::move(l));
  }
};

template <class A, class B>
struct Conversor<std::pair<A, B>> {
  static std::expected<std::pair<A, B>, std::string> ler(const Valor& v) {
    const Lista* l = v.lista();
    if (!l || l->size() != 2) return std::unexpected(tipo_invalido(v, "uma lista de dois itens"));
    auto a = Conversor<A>::ler((*l)[0]);
    if (!a) return std::unexpected(std::move(a.error()));
    auto b = Conversor<B>::ler((*l)[1]);
    if (!b) return std::unexpected(std::move(b.error()));
    return std::pair<A, B>{std::move(*a), std::move(*b)};
  }
  static Valor escrever(const std::pair<A, B>& p) {
    return Valor(Lista{Conversor<A>::escrever(p.first), Conversor<B>::escrever(p.second)});
  }
};

namespace detalhe {

template <class R>
constexpr bool aceita_lista() {
  if constexpr (requires { Descricao<R>::aceita_lista; })
    return Descricao<R>::aceita_lista;
  else
    return false;
}

template <class R, class T, class V>
std::expected<void, std::string> ler_campo(R& r, const Campo<R, T>& c, V&& v) {
  auto x = Conversor<T>::ler(std::forward<V>(v));
  if (!x) return std::unexpected(fmt::format("no campo `{}`: {}", c.chave, x.error()));
  r.*(c.membro) = std::move(*x);
  return {};
}

// `V`: `const Valor&` to read a copy of every text, `Valor` to take them.
template <class R, class V>
std::expected<R, std::string> ler_registro_de(V&& v, R base) {
  constexpr bool tomar = !std::is_const_v<std::remove_reference_t<V>> && !std::is_lvalue_reference_v<V>;
  const auto repassar = [](auto& x) -> decltype(auto) {
    if constexpr (tomar)
      return std::move(x);
    else
      return std::as_const(x);
  };
  constexpr auto& campos = Descricao<R>::campos;
  constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(campos)>>;
  std::string erro;
  const auto ler_um = [&](const auto& c, auto&& valor) {
    if (auto r = ler_campo(base, c, std::forward<decltype(valor)>(valor)); !r) erro = std::move(r.error());
  };
  if (auto* o = v.objeto()) {
    for (auto& [chave, valor] : *o) {
      bool achou = false;
      std::apply(
          [&](const auto&... c) {
            ((!achou && c.chave == chave ? (achou = true, ler_um(c, repassar(valor))) : void()), ...);
          },
          campos);
      if (!erro.empty()) return std::unexpected(std::move(erro));
    }
    return base;
  }
  if (auto* l = v.lista(); l && aceita_lista<R>()) {
    if (l->size() > n)
      return std::unexpected(fmt::format("lista longa demais: {} itens, esperava no máximo {}", l->size(), n));
    std::size_t k = 0;
    std::apply(
        [&](const auto&... c) {
          ((k < l->size() && erro.empty() ? (ler_um(c, repassar((*l)[k])), ++k, void()) : void()), ...);
        },
        campos);
    if (!erro.empty()) return std::unexpected(std::move(erro));
    return base;
  }
  return std::unexpected(tipo_invalido(v, aceita_lista<R>() ? "um objeto ou uma lista" : "um objeto"));
}

}  // namespace detalhe

// Reads a record; absent keys keep the values of `base`.
template <Registro R>
std::expected<R, std::string> ler_registro(const Valor& v, R base = R{}) {
  return detalhe::ler_registro_de<R>(v, std::move(base));
}
// The same, taking the value's texts instead of copying them.
template <Registro R>
std::expected<R, std::string> ler_registro(Valor&& v, R base = R{}) {
  return detalhe::ler_registro_de<R>(std::move(v), std::move(base));
}

template <Registro R>
Valor para_valor(const R& r) {
  Objeto o;
  std::apply(
      [&](const auto&... c) {
        (
            [&] {
              using T = std::remove_cvref_t<decltype(r.*(c.membro))>;
              if constexpr (requires(const T& t) { t.has_value(); }) {
                if (c.omissivel && !(r.*(c.membro)).has_value()) return;
              }
              o.emplace_back(std::string(c.chave), Conversor<T>::escrever(r.*(c.membro)));
            }(),
            ...);
      },
      Descricao<R>::campos);
  return Valor(std::move(o));
}

template <Registro R>
struct Conversor<R> {
  static std::expected<R, std::string> ler(const Valor& v) { return ler_registro<R>(v); }
  static std::expected<R, std::string> ler(Valor&& v) { return ler_registro<R>(std::move(v)); }
  static Valor escrever(const R& r) { return para_valor(r); }
};

// Reads any supported type from a JSON text (the whole text must be one value).
template <class T>
std::expected<T, std::string> ler_de_texto(std::string_view texto) {
  auto v = json::ler(texto);
  if (!v) return std::unexpected(std::move(v.error()));
  return Conversor<T>::ler(std::move(*v));
}

template <class T>
std::string texto_compacto(const T& x) {
  return compacto(Conversor<T>::escrever(x));
}

template <class T>
std::string texto_bonito(const T& x) {
  return bonito(Conversor<T>::escrever(x));
}

}  // namespace vozelo::base::json
