#include "base/json.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.hpp"

namespace vozelo::base::json {

std::optional<std::int64_t> Inteiro::como_i64() const {
  if (excede) return std::nullopt;
  if (!negativo) {
    if (modulo > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(modulo);
  }
  if (modulo > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) return std::nullopt;
  return static_cast<std::int64_t>(0 - modulo);
}

std::optional<std::uint64_t> Inteiro::como_u64() const {
  if (excede || (negativo && modulo != 0)) return std::nullopt;
  return modulo;
}

double Inteiro::como_real() const {
  const double d = static_cast<double>(modulo);
  return negativo ? -d : d;
}

const Valor* Valor::membro(std::string_view chave) const {
  const Objeto* o = objeto();
  if (!o) return nullptr;
  for (const auto& [k, v] : *o)
    if (k == chave) return &v;
  return nullptr;
}

Valor& Valor::por(std::string chave, Valor valor) {
  if (!objeto()) v_ = Objeto{};
  std::get<Objeto>(v_).emplace_back(std::move(chave), std::move(valor));
  return *this;
}

namespace {

using Nl = nlohmann::json;

// Our words for what nlohmann's lexer and parser report; its own texts (and their "[json.exception...]"
// tags) never reach the user.
std::string_view motivo_do_erro(std::string_view texto) {
  struct Motivo {
    std::string_view trecho, texto;
  };
  static constexpr Motivo motivos[] = {
      {"control character", "caractere de controle sem escape dentro de um texto"},
      {"surrogate", "escape \\u de um par substituto incompleto"},
      {"must be followed by 4 hex digits", "escape \\u sem quatro dígitos hexadecimais"},
      {"forbidden character after backslash", "escape desconhecido depois de \\"},
      {"missing closing quote", "texto sem as aspas de fechamento"},
      {"ill-formed UTF-8", "UTF-8 malformado"},
      {"number overflow", "número fora do alcance"},
      {"invalid number", "número mal escrito"},
      {"invalid literal", "valor desconhecido"},
      {"invalid comment", "comentários não são JSON"},
      {"unexpected end of input", "o texto acabou antes do fim do valor"},
      {"expected end of input", "sobra texto depois do valor"},
      {"syntax error", "sintaxe inválida"},
  };
  for (const Motivo& m : motivos)
    if (texto.find(m.trecho) != std::string_view::npos) return m.texto;
  return "texto que não é JSON";
}

// Builds our model from nlohmann's SAX events, enforcing the rules nlohmann itself does not.
class Montador {
 public:
  bool null() { return poe(Valor()); }
  bool boolean(bool b) { return poe(Valor(b)); }
  bool number_integer(Nl::number_integer_t i) { return poe(Valor(static_cast<long long>(i))); }
  bool number_unsigned(Nl::number_unsigned_t u) { return poe(Valor(static_cast<unsigned long long>(u))); }
  bool number_float(Nl::number_float_t d, const std::string& token) {
    if (token.find_first_of(".eE") == std::string::npos) {
      // An integer token beyond 64 bits: still an integer, too large for any field; its digits are kept so
      // that writing it back never turns it into something else.
      return poe(Valor(Inteiro{!token.empty() && token[0] == '-', 0, true, token}));
    }
    return poe(Valor(static_cast<double>(d)));
  }
  bool string(std::string& s) { return poe(Valor(std::move(s))); }
  bool binary(Nl::binary_t&) { return falha("valor binário não é JSON"); }
  bool start_object(std::size_t) { return abre(Valor(Objeto{})); }
  bool end_object() { return fecha(); }
  bool start_array(std::size_t) { return abre(Valor(Lista{})); }
  bool end_array() { return fecha(); }
  bool key(std::string& k) {
    Nivel& n = pilha_.back();
    if (repetida(n, k)) return falha(fmt::format("chave repetida {}", literal(eco(k))));
    n.chave = std::move(k);
    return true;
  }
  bool parse_error(std::size_t posicao, const std::string& ultimo, const nlohmann::detail::exception& e) {
    if (erro_.empty()) {
      erro_ = fmt::format("JSON inválido na posição {}: {}", posicao, motivo_do_erro(e.what()));
      // The token the lexer stopped on, so the user can find the place; cut, since it may be a huge
      // unterminated text.
      if (!ultimo.empty()) erro_ += fmt::format(" perto de «{}»", eco(ultimo));
    }
    return false;
  }

  std::expected<Valor, std::string> resultado() {
    if (!erro_.empty()) return std::unexpected(erro_);
    return std::move(raiz_);
  }

 private:
  struct Nivel {
    Valor valor;
    std::string chave;
    // Only for an object past `kChavesSemConjunto` members: a record's few keys are compared one by one,
    // which costs less than a set per object.
    std::unique_ptr<std::unordered_set<std::string>> chaves;
  };
  static constexpr std::size_t kChavesSemConjunto = 16;

  static bool repetida(Nivel& n, const std::string& k) {
    const Objeto& o = *n.valor.objeto();
    if (o.size() < kChavesSemConjunto) {
      for (const auto& membro : o)
        if (membro.first == k) return true;
      return false;
    }
    if (!n.chaves) {
      n.chaves = std::make_unique<std::unordered_set<std::string>>();
      for (const auto& membro : o) n.chaves->insert(membro.first);
    }
    return !n.chaves->insert(k).second;
  }

  bool falha(std::string texto) {
    if (erro_.empty()) erro_ = std::move(texto);
    return false;
  }

  bool poe(Valor v) {
    if (pilha_.empty()) {
      raiz_ = std::move(v);
      return true;
    }
    Nivel& n = pilha_.back();
    if (Objeto* o = n.valor.objeto())
      o->emplace_back(std::move(n.chave), std::move(v));
    else
      n.valor.lista()->push_back(std::move(v));
    return true;
  }

  bool abre(Valor v) {
    if (pilha_.size() >= static_cast<std::size_t>(kProfundidadeMaxima))
      return falha(fmt::format("JSON aninhado além de {} níveis", kProfundidadeMaxima));
    pilha_.push_back(Nivel{std::move(v), {}, nullptr});
    return true;
  }

  bool fecha() {
    Valor v = std::move(pilha_.back().valor);
    pilha_.pop_back();
    return poe(std::move(v));
  }

  std::vector<Nivel> pilha_;
  Valor raiz_;
  std::string erro_;
};

void anexar_literal(std::string& s, std::string_view texto);

void escrever_real(std::string& s, double d) {
  if (!std::isfinite(d)) {
    s += "null";
    return;
  }
  const std::size_t inicio = s.size();
  fmt::format_to(std::back_inserter(s), "{}", d);
  if (s.find_first_of(".eEn", inicio) == std::string::npos) s += ".0";
}

void escrever(std::string& s, const Valor& v, int recuo, int nivel) {
  const auto quebra = [&](int n) {
    if (recuo < 0) return;
    s += '\n';
    s.append(static_cast<std::size_t>(n * recuo), ' ');
  };
  switch (v.tipo()) {
    case Tipo::nulo:
      s += "null";
      break;
    case Tipo::booleano:
      s += *v.booleano() ? "true" : "false";
      break;
    case Tipo::inteiro: {
      const Inteiro& i = *v.inteiro();
      if (i.excede) {
        // Without the digits there is nothing faithful to write; the reader always keeps them.
        s += i.digitos.empty() ? "null" : i.digitos;
      } else {
        if (i.negativo && i.modulo != 0) s += '-';
        fmt::format_to(std::back_inserter(s), "{}", i.modulo);
      }
      break;
    }
    case Tipo::real:
      escrever_real(s, *v.real());
      break;
    case Tipo::texto:
      anexar_literal(s, *v.texto());
      break;
    case Tipo::lista: {
      const Lista& l = *v.lista();
      if (l.empty()) {
        s += "[]";
        break;
      }
      s += '[';
      for (std::size_t k = 0; k < l.size(); ++k) {
        if (k) s += ',';
        quebra(nivel + 1);
        escrever(s, l[k], recuo, nivel + 1);
      }
      quebra(nivel);
      s += ']';
      break;
    }
    case Tipo::objeto: {
      const Objeto& o = *v.objeto();
      if (o.empty()) {
        s += "{}";
        break;
      }
      s += '{';
      for (std::size_t k = 0; k < o.size(); ++k) {
        if (k) s += ',';
        quebra(nivel + 1);
        anexar_literal(s, o[k].first);
        s += recuo < 0 ? ":" : ": ";
        escrever(s, o[k].second, recuo, nivel + 1);
      }
      quebra(nivel);
      s += '}';
      break;
    }
  }
}

}  // namespace

std::expected<Valor, std::string> ler(std::string_view texto) {
  // nlohmann's lexer takes a NUL for the end of the input, so whatever followed one would go unread.
  if (const auto nulo = texto.find('\0'); nulo != std::string_view::npos)
    return std::unexpected(fmt::format("JSON inválido na posição {}: byte nulo", nulo));
  // A byte-order mark is the file loaders' business (they drop one); the reader itself refuses it.
  if (texto.substr(0, 3) == "\xEF\xBB\xBF") return std::unexpected("JSON inválido na posição 0: marca de ordem de bytes");
  // Text that is already valid (every file the program wrote) is read where it lies, without a copy.
  std::string copia;
  std::string_view saneado = texto;
  if (!utf8_valido(texto)) saneado = copia = utf8_saneado(texto);
  // A value never starts with a non-ASCII character; said here, since nlohmann would call any leading 0xEF
  // (U+FFFD's first byte among them) a broken byte-order mark.
  if (!saneado.empty() && static_cast<unsigned char>(saneado[0]) >= 0x80) {
    std::size_t fim = 0;
    (void)proximo_ponto(saneado, fim);
    return std::unexpected(
        fmt::format("JSON inválido na posição 0: valor desconhecido perto de «{}»", saneado.substr(0, fim)));
  }
  Montador montador;
  Nl::sax_parse(saneado.data(), saneado.data() + saneado.size(), &montador, nlohmann::detail::input_format_t::json,
                true, false);
  return montador.resultado();
}

namespace {

// Appends the literal to `s`: runs of characters that need no escape go in one append.
void anexar_literal(std::string& s, std::string_view texto) {
  // Text that did not come through the reader (a device name, a server body) may be ill-formed; what the
  // writer emits is always valid UTF-8.
  std::string valido;
  std::string_view t = texto;
  if (!utf8_valido(t)) {
    valido = utf8_saneado(t);
    t = valido;
  }
  s.reserve(s.size() + t.size() + 2);
  s += '"';
  std::size_t corrida = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    const auto u = static_cast<unsigned char>(t[k]);
    if (u >= 0x20 && u != '"' && u != '\\') continue;
    s.append(t.substr(corrida, k - corrida));
    corrida = k + 1;
    switch (u) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\b': s += "\\b"; break;
      case '\f': s += "\\f"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default: fmt::format_to(std::back_inserter(s), "\\u{:04x}", u);
    }
  }
  s.append(t.substr(corrida));
  s += '"';
}

}  // namespace

std::string literal(std::string_view texto) {
  std::string s;
  anexar_literal(s, texto);
  return s;
}

std::string compacto(const Valor& valor) {
  std::string s;
  escrever(s, valor, -1, 0);
  return s;
}

std::string bonito(const Valor& valor) {
  std::string s;
  escrever(s, valor, 2, 0);
  return s;
}

std::string descrever(const Valor& v) {
  switch (v.tipo()) {
    case Tipo::nulo: return "null";
    case Tipo::booleano: return fmt::format("booleano {}", *v.booleano());
    case Tipo::inteiro: return v.inteiro()->excede ? "inteiro grande demais" : fmt::format("inteiro {}", compacto(v));
    case Tipo::real: return fmt::format("número {}", compacto(v));
    case Tipo::texto: return fmt::format("texto {}", literal(std::string(cortar_em_pontos(*v.texto(), 60))));
    case Tipo::lista: return "lista";
    case Tipo::objeto: return "objeto";
  }
  return "valor";
}

}  // namespace vozelo::base::json
