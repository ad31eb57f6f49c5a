// The user's notes, "notas.json" (a list of `Nota`, bodies at most 400,000 bytes), and the scratch text
// "rascunho.md" (at most 200,000 bytes), which seeds the first note while "notas.json" yields nothing. Notes
// are local to the machine and not kept in memory: every read goes to the file.
//
// A "notas.json" that exists but does not read is renamed aside ("notas.json.danificado-SECONDS") before the
// first write over it, so the seeded note a page saves never replaces the user's notes for good.
// Functions block on the disk; any thread (the commands call them on the main thread, one at a time).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/registro.hpp"
#include "lib/loja.hpp"

namespace vozelo::notas {

struct Nota {
  std::string id;
  std::string titulo;
  std::string corpo;  // an HTML fragment of the pages' editor, opaque here
  bool fixada = false;
  std::string criada_em;
  std::string atualizada_em;
  bool operator==(const Nota&) const = default;
};

inline constexpr std::size_t kLimiteDoCorpo = 400'000;
inline constexpr std::size_t kLimiteDoRascunho = 200'000;
inline constexpr std::string_view kIdDaSemente = "rascunho-inicial";

// "notas.json" as its list reads, or nothing when it is absent or does not read.
std::optional<std::vector<Nota>> ler_arquivo_de_notas(const std::filesystem::path& pasta_de_dados);

// The store of "notas.json", judged by that reading at its first use (the largest file, one the first paint
// does not need).
lib::DeclaracaoDeLoja declaracao_das_notas();

using ListaCompartilhada = std::shared_ptr<const std::vector<Nota>>;

// What "notas.json" held when this process last read it as notes or wrote it: the size and a 64-bit hash of
// its bytes, and the list they read as. A reading or a save that finds the same bytes takes that list
// instead of parsing the whole file again; any other content is parsed (and set aside when it does not
// read). Any thread (its own lock).
class NotasConhecidas {
 public:
  bool conhece(std::string_view conteudo) const;
  // The list those bytes read as, when they are the ones known and it was kept.
  ListaCompartilhada lista_de(std::string_view conteudo) const;
  void lembrar(std::string_view conteudo, ListaCompartilhada lista = nullptr);

 private:
  mutable std::mutex trava_;
  std::optional<std::pair<std::size_t, std::size_t>> impressao_;
  ListaCompartilhada lista_;
};

// The file's list (an empty one too); when it cannot be read or does not read as a list of notes, the note
// seeded from the scratch text, or nothing when that is blank. Never fails; nothing is written. A list read
// from the file is remembered in `conhecidas` when given.
std::vector<Nota> carregar_notas(const std::filesystem::path& pasta_de_dados, NotasConhecidas* conhecidas = nullptr);
// The same without a copy of a list already known.
ListaCompartilhada carregar_notas_compartilhadas(const std::filesystem::path& pasta_de_dados,
                                                 NotasConhecidas* conhecidas = nullptr);

// Writes the list, each body cut to 400,000 bytes on a character boundary, then its backup copy. `agora`
// (Unix seconds) names a damaged file set aside. Failure: the system's (or the writer's) text. With
// `conhecidas`, a file it knows is not parsed again to tell whether it reads, and what is written is
// remembered with the list written.
std::expected<void, std::string> gravar_notas(const std::filesystem::path& pasta_de_dados, std::vector<Nota> lista,
                                              std::uint64_t agora, NotasConhecidas* conhecidas = nullptr);

// The scratch text without its byte-order mark, or nothing when it is absent or not UTF-8.
std::optional<std::string> ler_arquivo_do_rascunho(const std::filesystem::path& pasta_de_dados);

// The store of "rascunho.md", judged by that reading.
lib::DeclaracaoDeLoja declaracao_do_rascunho();
// The same, empty on any failure.
std::string carregar_rascunho(const std::filesystem::path& pasta_de_dados);
// Writes the text cut to 200,000 bytes on a character boundary, then its backup copy. A text beginning with
// U+FEFF is written after a byte-order mark, which the reading skips, so it reads back byte for byte.
std::expected<void, std::string> gravar_rascunho(const std::filesystem::path& pasta_de_dados, std::string_view texto);

// Plain text as paragraphs: one "<p>…</p>" per line (CR LF or LF), "&", "<" and ">" escaped, a blank line
// as "<p><br></p>".
std::string texto_em_html(std::string_view texto);

}  // namespace vozelo::notas

template <>
struct vozelo::base::json::Descricao<vozelo::notas::Nota> {
  using N = vozelo::notas::Nota;
  static constexpr bool aceita_lista = true;
  static constexpr auto campos =
      std::tuple{campo("id", &N::id),         campo("titulo", &N::titulo),       campo("corpo", &N::corpo),
                 campo("fixada", &N::fixada), campo("criada_em", &N::criada_em), campo("atualizada_em", &N::atualizada_em)};
};

// `id` is required (the array form needs its first value).
template <>
struct vozelo::base::json::Conversor<vozelo::notas::Nota> {
  static std::expected<vozelo::notas::Nota, std::string> ler(const Valor& v) {
    if (auto ok = vozelo::lib::exigir_chaves(v, {"id"}, 1); !ok) return std::unexpected(std::move(ok.error()));
    return ler_registro<vozelo::notas::Nota>(v);
  }
  static std::expected<vozelo::notas::Nota, std::string> ler(Valor&& v) {
    if (auto ok = vozelo::lib::exigir_chaves(v, {"id"}, 1); !ok) return std::unexpected(std::move(ok.error()));
    return ler_registro<vozelo::notas::Nota>(std::move(v));
  }
  static Valor escrever(const vozelo::notas::Nota& n) { return para_valor(n); }
};
