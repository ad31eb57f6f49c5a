/*
 * Reads release documents in two stages: the outer reader hands back the inner manifest as plain
 * text, and the inner reader parses that text in a separate call. Both demand their required keys
 * before filling the struct through its field table, and return the first failure as text. The hex
 * helpers convert between digit strings and bytes.
 */
#include "atualizacao/manifesto.hpp"

#include <initializer_list>

#include "atualizacao/versao.hpp"

namespace vozelo::atualizacao {
namespace {

// Checks presence only and stops at the first gap in list order: an object with just versao and
// url reports notas.
std::expected<void, std::string> todas_as_chaves(const base::json::Valor& v,
                                                 std::initializer_list<std::string_view> chaves) {
  if (!v.objeto()) return std::unexpected(base::json::tipo_invalido(v, "um objeto"));
  for (std::string_view c : chaves)
    if (!v.membro(c)) return std::unexpected(fmt::format("falta o campo {}", c));
  return {};
}

// The -1 lies outside 0 to 15, so callers need only test the sign; 'b' gives 11.
int digito_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::expected<ManifestoAssinado, std::string> ler_manifesto_assinado(std::string_view texto) {
  auto v = base::json::ler(texto);
  if (!v) return std::unexpected(std::move(v.error()));
  if (auto ok = todas_as_chaves(*v, {"manifesto", "assinatura"}); !ok) return std::unexpected(std::move(ok.error()));
  return base::json::ler_registro<ManifestoAssinado>(*v);
}

std::expected<Manifesto, std::string> ler_manifesto(std::string_view texto) {
  auto v = base::json::ler(texto);
  if (!v) return std::unexpected(std::move(v.error()));
  if (auto ok = todas_as_chaves(*v, {"versao", "notas", "url", "tamanho", "sha256"}); !ok)
    return std::unexpected(std::move(ok.error()));
  auto m = base::json::ler_registro<Manifesto>(*v);
  if (!m) return m;
  // The parsed value is dropped; the text itself stays in the manifest.
  if (!ler_versao(m->versao)) return std::unexpected(fmt::format("versão ilegível: {}", m->versao));
  if (!m->url.starts_with("https://") && !m->url.starts_with("http://"))
    return std::unexpected(std::string("o endereço do pacote não é http(s)"));
  if (m->tamanho == 0) return std::unexpected(std::string("o pacote anunciado está vazio"));
  if (!ler_hex(m->sha256, 32)) return std::unexpected(std::string("o resumo SHA-256 não tem 64 dígitos hexadecimais"));
  return m;
}

std::string escrever_manifesto(const Manifesto& m) { return base::json::texto_compacto(m); }
std::string escrever_manifesto_assinado(const ManifestoAssinado& m) { return base::json::texto_bonito(m); }

std::optional<std::vector<std::uint8_t>> ler_hex(std::string_view texto, std::size_t bytes) {
  // Checking the length first keeps both digit reads below in range.
  if (texto.size() != bytes * 2) return std::nullopt;
  std::vector<std::uint8_t> r(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    const int a = digito_hex(texto[2 * i]), b = digito_hex(texto[2 * i + 1]);
    if (a < 0 || b < 0) return std::nullopt;
    // The first digit is the high half: "3f" gives 3 * 16 + 15 = 63.
    r[i] = static_cast<std::uint8_t>(a * 16 + b);
  }
  return r;
}

std::string escrever_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigitos[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    s += kDigitos[b >> 4];
    s += kDigitos[b & 15];
  }
  return s;
}

}  // namespace vozelo::atualizacao
