/*
 * Holds clipboard content as a list of forms, each a target name, a type and raw bytes, and turns
 * that list into one byte string and back. Forms enter through `juntar_forma`, which filters
 * targets and falls back to text when the size limit is passed. `serializar` and `desserializar`
 * must agree on field order and length encoding, both built on the same small helpers.
 */
#include "plataforma/conteudo_da_area.hpp"

#include <algorithm>
#include <array>

namespace vozelo::plataforma {
namespace {

// These X11 targets ask about the selection or act on it; they are not forms of the content, so
// they are never stored.
constexpr std::array<std::string_view, 7> kAlvosDoProtocolo = {
    "TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY"};

constexpr std::array<std::string_view, 4> kAlvosDeTextoX = {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT"};

// Lowest byte first, by shifts, so the result does not depend on the machine's byte order: 5
// becomes 05 followed by seven zero bytes.
void por_numero(std::string& s, std::uint64_t n) {
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
}

void por_texto(std::string& s, std::string_view t) {
  por_numero(s, t.size());
  s.append(t);
}

// Reverses `por_texto`. The length is compared with what remains before it is used, so cut input
// fails instead of reading past the end. After a failure `resto` may already be shortened, so the
// caller must give up.
bool tirar_texto(std::string_view& resto, std::string& destino) {
  if (resto.size() < 8) return false;
  std::uint64_t n = 0;
  for (int i = 0; i < 8; ++i) n |= std::uint64_t{static_cast<unsigned char>(resto[static_cast<std::size_t>(i)])} << (8 * i);
  resto.remove_prefix(8);
  if (n > resto.size()) return false;
  destino.assign(resto.substr(0, static_cast<std::size_t>(n)));
  resto.remove_prefix(static_cast<std::size_t>(n));
  return true;
}

}  // namespace

const std::string* ConteudoDaArea::forma(std::string_view alvo) const {
  const auto it = std::find_if(formas.begin(), formas.end(), [&](const FormaDoConteudo& f) { return f.alvo == alvo; });
  return it == formas.end() ? nullptr : &it->bytes;
}

// Only these two targets are returned, in this order, although `alvo_de_texto` accepts more:
// content holding just "STRING" gives nothing.
std::optional<std::string> ConteudoDaArea::texto() const {
  for (std::string_view alvo : {std::string_view(kAlvoUtf8), std::string_view("text/plain;charset=utf-8")})
    if (const std::string* b = forma(alvo)) return *b;
  return std::nullopt;
}

std::uint64_t ConteudoDaArea::tamanho() const {
  std::uint64_t total = 0;
  for (const auto& f : formas) total += f.alvo.size() + f.tipo.size() + f.bytes.size();
  return total;
}

ConteudoDaArea conteudo_de_texto(std::string_view texto) {
  return ConteudoDaArea{{FormaDoConteudo{std::string(kAlvoUtf8), std::string(kAlvoUtf8), std::string(texto)}}};
}

bool alvo_de_conteudo(std::string_view alvo) {
  return !alvo.empty() && std::find(kAlvosDoProtocolo.begin(), kAlvosDoProtocolo.end(), alvo) == kAlvosDoProtocolo.end();
}

bool alvo_de_texto(std::string_view alvo) {
  if (std::find(kAlvosDeTextoX.begin(), kAlvosDeTextoX.end(), alvo) != kAlvosDeTextoX.end()) return true;
  constexpr std::string_view kPlano = "text/plain";
  // Accepts "text/plain" and "text/plain;charset=utf-8" but not "text/plainx"; the length test
  // comes first so the index stays in range.
  return alvo.substr(0, kPlano.size()) == kPlano && (alvo.size() == kPlano.size() || alvo[kPlano.size()] == ';');
}

// The first form of a target wins. With a limit of 100, an image of 80 and a text of 10 held, a
// text of 30 drops the image and fits at 40. The text mark then stays set, so later images are
// refused even if they would fit.
bool juntar_forma(ConteudoDaArea& conteudo, FormaDoConteudo forma, std::uint64_t limite) {
  if (!alvo_de_conteudo(forma.alvo) || conteudo.forma(forma.alvo)) return false;
  if (conteudo.so_texto && !alvo_de_texto(forma.alvo)) return false;
  const std::uint64_t mais = forma.alvo.size() + forma.tipo.size() + forma.bytes.size();
  if (conteudo.tamanho() + mais > limite) {
    if (!conteudo.so_texto) {
      conteudo.so_texto = true;
      std::erase_if(conteudo.formas, [](const FormaDoConteudo& f) { return !alvo_de_texto(f.alvo); });
    }
    if (!alvo_de_texto(forma.alvo) || conteudo.tamanho() + mais > limite) return false;
  }
  conteudo.formas.push_back(std::move(forma));
  return true;
}

std::string serializar(const ConteudoDaArea& conteudo) {
  std::string s;
  // Three 8-byte lengths per form make the 24, and the text mark adds 1.
  s.reserve(static_cast<std::size_t>(conteudo.tamanho() + 24 * conteudo.formas.size() + 1));
  s.push_back(conteudo.so_texto ? '1' : '0');
  for (const auto& f : conteudo.formas) {
    por_texto(s, f.alvo);
    por_texto(s, f.tipo);
    por_texto(s, f.bytes);
  }
  return s;
}

std::expected<ConteudoDaArea, std::string> desserializar(std::string_view bytes) {
  if (bytes.empty() || (bytes[0] != '0' && bytes[0] != '1'))
    return std::unexpected(std::string("conteúdo da área de transferência ilegível"));
  ConteudoDaArea c;
  c.so_texto = bytes[0] == '1';
  bytes.remove_prefix(1);
  // Forms are read until nothing is left, so stray trailing bytes count as a cut form; a lone "0"
  // is valid empty content.
  while (!bytes.empty()) {
    FormaDoConteudo f;
    if (!tirar_texto(bytes, f.alvo) || !tirar_texto(bytes, f.tipo) || !tirar_texto(bytes, f.bytes) || f.alvo.empty())
      return std::unexpected(std::string("conteúdo da área de transferência cortado"));
    c.formas.push_back(std::move(f));
  }
  return c;
}

}  // namespace vozelo::plataforma
