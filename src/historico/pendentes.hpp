// Pending recordings: a dictation whose upload failed is kept in the folder "pendentes" of the data folder as
// two files named after its id, the WAV and its `Meta` (two-space JSON), so it can be sent again from the
// history. No backup copy. Every function checks the id before it builds a file name from it.
//
// Threads: any thread; calls block on the disk. The files of one id are written once, read by its recovery
// and removed by the recovery, the clearing of the history or the start-up scan; a recovery is single-flight
// per id (its caller's business), so the files need no lock of their own.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/registro.hpp"
#include "lib/diario.hpp"

namespace vozelo::historico {

inline constexpr std::string_view kPastaDePendentes = "pendentes";
inline constexpr std::uint64_t kIdadeMaximaDoPendente = 604'800;  // seconds: 7 days
inline constexpr std::size_t kPendentesGuardados = 12;
inline constexpr std::string_view kIdInvalido = "id de pendente invalido";
inline constexpr std::string_view kAudioVazio = "o audio guardado esta vazio";
inline constexpr std::string_view kFechouAntes = "o Vozelo fechou antes de transcrever este ditado";

struct Meta {
  std::string id;
  float segundos = 0.0f;
  std::uint64_t em = 0;
  std::string vocabulario;
  std::string instrucao;
  bool limpar = false;
  std::string modelo_stt;
  std::string modelo_limpeza;
  bool operator==(const Meta&) const = default;
};

// 1 to 64 characters, each "-", a digit or an ASCII letter.
bool id_de_pendente_valido(std::string_view id);

// The strict reading (all eight keys present; a BOM skipped).
std::expected<Meta, std::string> ler_meta_de_texto(std::string_view texto);

// Creates the folder, writes ID.wav, then ID.json. Failure: "id de pendente invalido", or the first system or
// writer error. A JSON file that cannot be written takes its WAV away again, so no recording is left that the
// scan would keep without its metadata.
std::expected<void, std::string> gravar_pendente(const std::filesystem::path& pasta_de_dados, const Meta& meta,
                                                 std::string_view wav);

// The `Meta` and the WAV bytes. Failure: the invalid-id text, a read or parse error, or "o audio guardado esta
// vazio".
std::expected<std::pair<Meta, std::string>, std::string> ler_pendente(const std::filesystem::path& pasta_de_dados,
                                                                      std::string_view id);

// The valid ids that have a file (a recording or its metadata) in the folder; empty when it cannot be listed.
std::vector<std::string> ids_de_pendentes(const std::filesystem::path& pasta_de_dados);

// Both files of the id are in the folder.
bool pendente_no_disco(const std::filesystem::path& pasta_de_dados, std::string_view id);

// Removes ID.wav, then ID.json; every error ignored; an invalid id does nothing.
void apagar_pendente(const std::filesystem::path& pasta_de_dados, std::string_view id);

// The start-up scan. First the temporary files killed writes left in the folder go. A recording is never given
// up for its metadata: metadata that does not read, or is missing, is rebuilt from the id and the recording's
// file time (no vocabulary, instruction or clean-up, the default models) and written back; metadata without
// its recording goes.
// Then it removes the recordings kept 0 or more than 7 days before `agora` (Unix seconds), and all but the 12
// newest. Other files are left alone; each removal or rebuild is logged to `diario` (empty: the process log).
// Of those that stay, one that no history entry names (the program ended before its upload had an answer)
// is listed in the history as failed with "o Vozelo fechou antes de transcrever este ditado", the newest on
// top; not one older than every entry of a full history, whose own entry was pushed out (its files wait for
// the scan). Failure: the history could not be written (the files stay).
std::expected<void, std::string> varrer_pendentes(const std::filesystem::path& pasta_de_dados, std::uint64_t agora,
                                                  const lib::Registrador& diario = {});

}  // namespace vozelo::historico

template <>
struct vozelo::base::json::Descricao<vozelo::historico::Meta> {
  using R = vozelo::historico::Meta;
  static constexpr auto campos = std::tuple{
      campo("id", &R::id),
      campo("segundos", &R::segundos),
      campo("em", &R::em),
      campo("vocabulario", &R::vocabulario),
      campo("instrucao", &R::instrucao),
      campo("limpar", &R::limpar),
      campo("modelo_stt", &R::modelo_stt),
      campo("modelo_limpeza", &R::modelo_limpeza),
  };
};
