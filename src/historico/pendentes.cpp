/*
 * Keeps recordings that still have to be transcribed as file pairs on disk and brings them back in
 * line with the history at start-up. The two halves of a pair are not written or removed in one
 * step, so the order of the steps carries meaning: the audio goes first both ways. A lone WAV is
 * therefore what an interrupted write leaves, and a lone JSON what an interrupted removal leaves.
 * `varrer_pendentes` relies on that, rebuilding the metadata in the first case and deleting the
 * leftover in the second, then passing the survivors to `listar_os_sem_entrada`.
 */
#include "historico/pendentes.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "historico/historico.hpp"
#include "lib/config.hpp"

namespace vozelo::historico {
namespace json = base::json;
namespace fs = std::filesystem;

// An accepted id holds no dot, slash, backslash or colon, so a file name built from it stays
// inside the folder and its stem gives the same id back. 64 characters pass, 65 do not.
bool id_de_pendente_valido(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::ranges::all_of(id, [](char c) {
    // The ranges are spelled out so that the locale has no say; the bytes of an accented UTF-8
    // letter fail.
    return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// The presence check comes before the conversion to `Meta`, so an absent key is reported by its
// own name, the first one missing in the order listed here.
std::expected<Meta, std::string> ler_meta_de_texto(std::string_view texto) {
  auto v = json::ler(base::sem_bom(texto));
  if (!v) return std::unexpected(std::move(v.error()));
  const json::Objeto* o = v->objeto();
  if (!o) return std::unexpected(json::tipo_invalido(*v, "um objeto"));
  for (const std::string_view chave :
       {"id", "segundos", "em", "vocabulario", "instrucao", "limpar", "modelo_stt", "modelo_limpeza"}) {
    bool tem = false;
    for (const auto& [c, _] : *o) tem = tem || c == chave;
    if (!tem) return std::unexpected(fmt::format("falta o campo `{}`", chave));
  }
  return json::ler_registro<Meta>(*v);
}

namespace {

// These helpers do not check the id. Callers pass one that has gone through
// `id_de_pendente_valido`, either at their own entry or while the folder was being listed.
fs::path pasta(const fs::path& dados) { return dados / kPastaDePendentes; }
fs::path wav_de(const fs::path& dados, std::string_view id) { return pasta(dados) / fmt::format("{}.wav", id); }
fs::path json_de(const fs::path& dados, std::string_view id) { return pasta(dados) / fmt::format("{}.json", id); }

}  // namespace

std::expected<void, std::string> gravar_pendente(const fs::path& pasta_de_dados, const Meta& meta,
                                                 std::string_view wav) {
  if (!id_de_pendente_valido(meta.id)) return std::unexpected(std::string(kIdInvalido));
  if (auto p = base::criar_pasta(pasta(pasta_de_dados)); !p) return p;
  if (auto w = base::escrever_atomico(wav_de(pasta_de_dados, meta.id), wav); !w) return w;
  // The JSON is written last, so its presence means the WAV had already been written whole.
  if (auto j = base::escrever_atomico(json_de(pasta_de_dados, meta.id), json::texto_bonito(meta)); !j) {
    std::error_code ec;
    // The removal has its own error code, so the caller still gets the reason the JSON failed.
    // Should the removal fail too, the next scan finds a lone WAV and rebuilds its metadata.
    fs::remove(wav_de(pasta_de_dados, meta.id), ec);
    return j;
  }
  return {};
}

std::expected<std::pair<Meta, std::string>, std::string> ler_pendente(const fs::path& pasta_de_dados,
                                                                      std::string_view id) {
  if (!id_de_pendente_valido(id)) return std::unexpected(std::string(kIdInvalido));
  // The small file is read first, so bad metadata ends the call before the audio is loaded into
  // memory.
  auto texto = base::ler_arquivo(json_de(pasta_de_dados, id));
  if (!texto) return std::unexpected(std::move(texto.error()));
  auto meta = ler_meta_de_texto(*texto);
  if (!meta) return std::unexpected(std::move(meta.error()));
  auto wav = base::ler_arquivo(wav_de(pasta_de_dados, id));
  if (!wav) return std::unexpected(std::move(wav.error()));
  // An empty file reads without error, so it needs its own test to keep a recording with no bytes
  // from being returned.
  if (wav->empty()) return std::unexpected(std::string(kAudioVazio));
  return std::pair{std::move(*meta), std::move(*wav)};
}

std::vector<std::string> ids_de_pendentes(const fs::path& pasta_de_dados) {
  // The set folds `a.wav` and `a.json` into one `a` and gives the result in sorted order.
  std::set<std::string> ids;
  std::error_code ec;
  // `ec` is tested before the iterator is used, and `increment(ec)` reports through it instead of
  // throwing. An error midway ends the loop, and the ids found so far are returned.
  for (fs::directory_iterator it(pasta(pasta_de_dados), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& caminho = it->path();
    std::string id = caminho.stem().string();
    if ((caminho.extension() == ".wav" || caminho.extension() == ".json") && id_de_pendente_valido(id))
      ids.insert(std::move(id));
  }
  return {ids.begin(), ids.end()};
}

bool pendente_no_disco(const fs::path& pasta_de_dados, std::string_view id) {
  if (!id_de_pendente_valido(id)) return false;
  std::error_code ec;
  // The overloads that take `ec` answer false on an error, so a file whose status cannot be read
  // counts as absent.
  return fs::is_regular_file(wav_de(pasta_de_dados, id), ec) && fs::is_regular_file(json_de(pasta_de_dados, id), ec);
}

void apagar_pendente(const fs::path& pasta_de_dados, std::string_view id) {
  if (!id_de_pendente_valido(id)) return;
  std::error_code ec;
  // The WAV must go first. If the program dies between the two lines, the lone JSON is deleted by
  // the next scan; in the other order a lone WAV would remain, and the scan would bring the
  // deleted recording back.
  fs::remove(wav_de(pasta_de_dados, id), ec);
  fs::remove(json_de(pasta_de_dados, id), ec);
}

namespace {

// Lists the pairs (newest first) that no entry names.
std::expected<void, std::string> listar_os_sem_entrada(const fs::path& pasta_de_dados,
                                                       const std::vector<std::pair<std::uint64_t, std::string>>& vivos,
                                                       std::uint64_t agora) {
  return alterar_historico(
      pasta_de_dados,
      [&](Lista& l) {
        std::set<std::string, std::less<>> nomeados;
        for (const auto& item : l)
          if (item.pendente) nomeados.insert(*item.pendente);
        // The bound is set only when the history is full, and before anything is added, so the
        // additions below do not shift it. With an oldest entry of 1000, a recording of 900 is
        // skipped and one of 1000 is still listed.
        std::optional<std::uint64_t> mais_antigo;
        if (l.size() >= kMaximoDoHistorico)
          for (const auto& item : l) mais_antigo = std::min(mais_antigo.value_or(item.em), item.em);
        bool mudou = false;
        // `vivos` is newest first, so it is walked backwards: times 300, 200, 100 are pushed as
        // 100, 200, 300, which leaves 300 on top.
        for (auto v = vivos.rbegin(); v != vivos.rend(); ++v) {
          const auto& [em, id] = *v;
          if (nomeados.contains(id) || (mais_antigo && em < *mais_antigo)) continue;
          l = empilhar_no_historico(std::move(l), {"", 0, em, id, std::string(kFechouAntes)});
          mudou = true;
        }
        return mudou;
      },
      agora);
}

}  // namespace

namespace {

// The time the file was last written, in Unix seconds; `agora` when it cannot be read or is before 1970.
std::uint64_t segundos_do_arquivo(const fs::path& caminho, std::uint64_t agora) {
  std::error_code ec;
  const auto quando = fs::last_write_time(caminho, ec);
  if (ec) return agora;
  // The epoch of `file_clock` depends on the standard library, so the time is converted to the
  // system clock before its seconds are counted.
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::file_clock::to_sys(quando).time_since_epoch())
                     .count();
  // The count is signed: a negative one would turn into a huge number when cast, and a 0 would
  // make the scan delete the recording as undated.
  return s > 0 ? static_cast<std::uint64_t>(s) : agora;
}

// What a recording's metadata holds when only the recording is left: its id and the time it was written; no
// vocabulary, instruction or clean-up, and the program's default models.
Meta meta_refeita(std::string id, std::uint64_t em) {
  const lib::Config padrao;
  return Meta{std::move(id), 0.0f, em, "", "", false, padrao.modelo_stt, padrao.modelo_limpeza};
}

}  // namespace

std::expected<void, std::string> varrer_pendentes(const fs::path& pasta_de_dados, std::uint64_t agora,
                                                  const lib::Registrador& diario) {
  // Only one program runs on the folder (the single instance) and no recording is written before this scan,
  // so a temporary file now is what a killed write left.
  if (const int n = base::remover_temporarios_esquecidos(pasta(pasta_de_dados)); n > 0)
    lib::registrar(diario, fmt::format("[pendente] apaguei {} arquivo(s) temporario(s) de gravacoes interrompidas", n));
  std::error_code ec;
  fs::directory_iterator it(pasta(pasta_de_dados), ec);
  if (ec) return {};
  // Ids are gathered first and files changed afterwards, because the standard does not say whether
  // an iterator already running notices files added or removed meanwhile.
  std::set<std::string> com_wav;
  std::set<std::string> com_json;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path caminho = it->path();
    const std::string id = caminho.stem().string();
    if (!id_de_pendente_valido(id)) continue;
    if (caminho.extension() == ".wav") com_wav.insert(id);
    if (caminho.extension() == ".json") com_json.insert(id);
  }
  std::vector<std::pair<std::uint64_t, std::string>> vivos;
  for (const auto& id : com_json)
    if (!com_wav.contains(id)) {  // a removal cut short: there is no recording to keep
      std::error_code ec_item;
      fs::remove(json_de(pasta_de_dados, id), ec_item);
      lib::registrar(diario, fmt::format("[pendente] {}: os metadados estavam sem o audio; apaguei", id));
    }
  for (const auto& id : com_wav) {
    // Starting as a failure lets a missing JSON take the same rebuilding path as one that cannot
    // be read or parsed.
    std::expected<Meta, std::string> meta = std::unexpected(std::string("faltam os metadados"));
    if (com_json.contains(id)) {
      auto texto = base::ler_arquivo(json_de(pasta_de_dados, id));
      meta = texto ? ler_meta_de_texto(*texto) : std::unexpected(std::move(texto.error()));
    }
    if (!meta) {
      // The recording is what matters: it is never given up for its metadata.
      const std::string motivo = std::move(meta.error());
      // `motivo` had to be taken out first, since this assignment destroys the error held in
      // `meta`.
      meta = meta_refeita(id, segundos_do_arquivo(wav_de(pasta_de_dados, id), agora));
      // A failed write is only logged. The rebuilt `meta` in memory still serves for the rest of
      // this scan.
      const auto gravado = base::escrever_atomico(json_de(pasta_de_dados, id), json::texto_bonito(*meta));
      lib::registrar(diario, gravado ? fmt::format("[pendente] {}: {}; refiz os metadados a partir do audio", id,
                                                   lib::texto_de_fora(motivo))
                                     : fmt::format("[pendente] {}: {}; nao consegui refazer os metadados: {}", id,
                                                   lib::texto_de_fora(motivo), gravado.error()));
    }
    // A recording dated ahead of the clock gets age 0. The plain unsigned subtraction would wrap:
    // 1000 - 1005 becomes an enormous age, and the recording would be deleted.
    const std::uint64_t idade = meta->em > agora ? 0 : agora - meta->em;
    // The limit itself is still kept: an age of 604800 stays, 604801 goes.
    if (meta->em == 0 || idade > kIdadeMaximaDoPendente) {
      apagar_pendente(pasta_de_dados, id);
      continue;
    }
    vivos.emplace_back(meta->em, id);
  }
  std::ranges::sort(vivos, [](const auto& a, const auto& b) { return a.first > b.first; });
  // The sort put the newest first, so the surplus sits at the end: of 15 recordings, indexes 12 to
  // 14 lose their files, and then the list is cut to match.
  for (std::size_t k = kPendentesGuardados; k < vivos.size(); ++k) apagar_pendente(pasta_de_dados, vivos[k].second);
  // Without the condition, `resize` would lengthen a shorter list with pairs of time 0 and an
  // empty id.
  if (vivos.size() > kPendentesGuardados) vivos.resize(kPendentesGuardados);
  if (vivos.empty()) return {};
  return listar_os_sem_entrada(pasta_de_dados, vivos, agora);
}

}  // namespace vozelo::historico
