// The program's one JSON model, strict reader and writer. Every record of the program is read and written
// through it (see base/registro.hpp for how records declare themselves).
//
// Reading rules: one value, optionally surrounded by JSON white space, nothing after it, no NUL byte anywhere
// (nor a byte-order mark: the file loaders drop one); a key given twice
// in one object is an error; integers are told from fractions by their token (a number written with ".",
// "e" or "E" is a fraction); nesting deeper than 128 levels is an error; ill-formed UTF-8 in the input is
// replaced (U+FFFD) where it enters, so the writer never meets it.
// Writing: object keys in the order they were put; compact (commands) or pretty with a two-space indent
// (files). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vozelo::base::json {

class Valor;

using Lista = std::vector<Valor>;
using Objeto = std::vector<std::pair<std::string, Valor>>;

// An integer token: sign and magnitude, so the whole range of 64-bit signed and unsigned fits. `excede`
// marks a token too large for 64 bits (kept so that readers can say "out of range" instead of "wrong type");
// `digitos` is then its token, written back unchanged.
struct Inteiro {
  bool negativo = false;
  std::uint64_t modulo = 0;
  bool excede = false;
  std::string digitos;

  std::optional<std::int64_t> como_i64() const;
  std::optional<std::uint64_t> como_u64() const;
  double como_real() const;
  bool operator==(const Inteiro&) const = default;
};

enum class Tipo { nulo, booleano, inteiro, real, texto, lista, objeto };

class Valor {
 public:
  Valor() = default;
  Valor(std::nullptr_t) {}
  Valor(bool b) : v_(b) {}
  Valor(int i) : Valor(static_cast<long long>(i)) {}
  Valor(unsigned i) : Valor(static_cast<unsigned long long>(i)) {}
  Valor(long i) : Valor(static_cast<long long>(i)) {}
  Valor(long long i)
      : v_(Inteiro{i < 0, i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i), false, {}}) {}
  Valor(unsigned long i) : Valor(static_cast<unsigned long long>(i)) {}
  Valor(unsigned long long i) : v_(Inteiro{false, i, false, {}}) {}
  Valor(Inteiro i) : v_(i) {}
  Valor(double d) : v_(d) {}
  Valor(float f) : v_(static_cast<double>(f)) {}
  Valor(std::string s) : v_(std::move(s)) {}
  Valor(std::string_view s) : v_(std::string(s)) {}
  Valor(const char* s) : v_(std::string(s)) {}
  Valor(Lista l) : v_(std::move(l)) {}
  Valor(Objeto o) : v_(std::move(o)) {}

  Tipo tipo() const { return static_cast<Tipo>(v_.index()); }
  bool e_nulo() const { return tipo() == Tipo::nulo; }

  const bool* booleano() const { return std::get_if<bool>(&v_); }
  const Inteiro* inteiro() const { return std::get_if<Inteiro>(&v_); }
  const double* real() const { return std::get_if<double>(&v_); }
  const std::string* texto() const { return std::get_if<std::string>(&v_); }
  const Lista* lista() const { return std::get_if<Lista>(&v_); }
  const Objeto* objeto() const { return std::get_if<Objeto>(&v_); }
  std::string* texto() { return std::get_if<std::string>(&v_); }
  Lista* lista() { return std::get_if<Lista>(&v_); }
  Objeto* objeto() { return std::get_if<Objeto>(&v_); }

  // The member with that key of an object (the first, though the reader never keeps two); null otherwise.
  const Valor* membro(std::string_view chave) const;
  // Appends a member to an object (the value must be an object).
  Valor& por(std::string chave, Valor valor);

  bool operator==(const Valor&) const = default;

 private:
  std::variant<std::monostate, bool, Inteiro, double, std::string, Lista, Objeto> v_;
};

inline constexpr int kProfundidadeMaxima = 128;

// Reads one JSON text by the rules above. Failure: a Portuguese description with the position and, cut
// to `kMaiorEco` bytes, the token where reading stopped; always valid UTF-8.
std::expected<Valor, std::string> ler(std::string_view texto);

// Compact text: no spaces or line breaks.
std::string compacto(const Valor& valor);

// Pretty text with a two-space indent, ": " after keys, "[]" and "{}" when empty, no final line break.
std::string bonito(const Valor& valor);

// A JSON string literal of the text (quotes and the usual escapes; other characters as UTF-8, ill-formed
// sequences as U+FFFD).
std::string literal(std::string_view texto);

// Short description of a value's kind and content for error texts, as in `texto "true"` or `inteiro 5`.
std::string descrever(const Valor& valor);

}  // namespace vozelo::base::json
