// The dictation history, "historico.json" in the data folder: newest first, at most 40 entries, no copy in
// memory (every operation reads, changes and writes the whole file).
//
// Every read-change-write of the file (a completion, the keeping of a failed recording, its recovery, a
// correction, a clearing) goes through `alterar_historico`, which holds the one process-wide history mutex
// around the whole cycle, so two writers never lose each other's change. The mutex is never held together
// with an `AppState` lock (callers copy what they need first). A file that exists but does not read is
// renamed aside ("historico.json.danificado-UNIXSECONDS") before it is first overwritten, so nothing is lost
// silently. Any thread; calls block on the disk.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/protegido.hpp"
#include "base/registro.hpp"
#include "lib/declaracao_de_loja.hpp"

namespace vozelo::historico {

inline constexpr std::size_t kMaximoDoHistorico = 40;
inline constexpr std::string_view kArquivoDoHistorico = "historico.json";

// One dictation; a kept recording that still waits for its text has `pendente` (its id) and `falha`. A text
// that no program could take when it was done (nothing in focus) has `colado` false; the key is written only
// then, so an entry without it (every entry of an older file) was pasted.
struct Item {
  std::string texto;
  std::uint64_t ms = 0;
  std::uint64_t em = 0;  // Unix seconds
  std::optional<std::string> pendente;
  std::optional<std::string> falha;
  std::optional<bool> colado = std::nullopt;
  bool operator==(const Item&) const = default;
};

using Lista = std::vector<Item>;

// The list of the file, cut to its newest `kMaximoDoHistorico` entries; a missing, unreadable or malformed
// file (one bad entry included, past the cut too) is the empty list.
Lista carregar_historico(const std::filesystem::path& pasta_de_dados);

// The strict reading: the list (cut as above), or why the text is not a history (a BOM is skipped).
std::expected<Lista, std::string> ler_historico_de_texto(std::string_view texto);

// The store of the history's file, judged by the strict reading.
lib::DeclaracaoDeLoja declaracao_do_historico();

// Creates the folder, writes the whole list (two-space indent), copies it to the backup folder. Failure: the
// system's text. Callers that read first hold `trava_do_historico()` (or use `alterar_historico`).
std::expected<void, std::string> salvar_historico(const std::filesystem::path& pasta_de_dados, const Lista& lista);

Lista empilhar_no_historico(Lista lista, Item novo);
Lista resolver_pendente_no_historico(Lista lista, std::string_view id, std::string_view texto);

// The history file's commit mutex, held around every read-change-write of it; ranked
// `ordem::gravacao_historico`, before every other lock.
base::TravaOrdenada& trava_do_historico();

// Under the history mutex: reads the list (a damaged file is set aside first; if that fails, nothing is
// written and the rename's failure is returned), lets `mudar` change it, and saves it when `mudar` answers
// true. Failure: the text of the save (or of the set-aside).
std::expected<void, std::string> alterar_historico(const std::filesystem::path& pasta_de_dados,
                                                   const std::function<bool(Lista&)>& mudar,
                                                   std::uint64_t agora_em_segundos);

// `corrigir_ditado`: true when the entry at `indice` read `antes` and now reads `depois`; false (nothing
// written) when the index is past the end, or when the text changed since the page read it (logged).
std::expected<bool, std::string> aplicar_correcao_no_historico(const std::filesystem::path& pasta_de_dados,
                                                               std::size_t indice, std::string_view antes,
                                                               std::string_view depois,
                                                               std::uint64_t agora_em_segundos);

}  // namespace vozelo::historico

template <>
struct vozelo::base::json::Descricao<vozelo::historico::Item> {
  using R = vozelo::historico::Item;
  static constexpr auto campos = std::tuple{
      campo("texto", &R::texto), campo("ms", &R::ms), campo("em", &R::em),
      campo_omissivel("pendente", &R::pendente), campo_omissivel("falha", &R::falha),
      campo_omissivel("colado", &R::colado),
  };
};
