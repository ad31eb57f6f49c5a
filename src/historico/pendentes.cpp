#include "historico/pendentes.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "historico/historico.hpp"

namespace vozelo::historico {
namespace json = base::json;
namespace fs = std::filesystem;

bool id_de_pendente_valido(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::ranges::all_of(id, [](char c) {
    return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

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

fs::path pasta(const fs::path& dados) { return dados / kPastaDePendentes; }
fs::path wav_de(const fs::path& dados, std::string_view id) { return pasta(dados) / fmt::format("{}.wav", id); }
fs::path json_de(const fs::path& dados, std::string_view id) { return pasta(dados) / fmt::format("{}.json", id); }

}  // namespace

std::expected<void, std::string> gravar_pendente(const fs::path& pasta_de_dados, const Meta& meta,
                                                 std::string_view wav) {
  if (!id_de_pendente_valido(meta.id)) return std::unexpected(std::string(kIdInvalido));
  if (auto p = base::criar_pasta(pasta(pasta_de_dados)); !p) return p;
  if (auto w = base::escrever_atomico(wav_de(pasta_de_dados, meta.id), wav); !w) return w;
  if (auto j = base::escrever_atomico(json_de(pasta_de_dados, meta.id), json::texto_bonito(meta)); !j) {
    std::error_code ec;
    fs::remove(wav_de(pasta_de_dados, meta.id), ec);
    return j;
  }
  return {};
}

std::expected<std::pair<Meta, std::string>, std::string> ler_pendente(const fs::path& pasta_de_dados,
                                                                      std::string_view id) {
  if (!id_de_pendente_valido(id)) return std::unexpected(std::string(kIdInvalido));
  auto texto = base::ler_arquivo(json_de(pasta_de_dados, id));
  if (!texto) return std::unexpected(std::move(texto.error()));
  auto meta = ler_meta_de_texto(*texto);
  if (!meta) return std::unexpected(std::move(meta.error()));
  auto wav = base::ler_arquivo(wav_de(pasta_de_dados, id));
  if (!wav) return std::unexpected(std::move(wav.error()));
  if (wav->empty()) return std::unexpected(std::string(kAudioVazio));
  return std::pair{std::move(*meta), std::move(*wav)};
}

void apagar_pendente(const fs::path& pasta_de_dados, std::string_view id) {
  if (!id_de_pendente_valido(id)) return;
  std::error_code ec;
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
        std::optional<std::uint64_t> mais_antigo;
        if (l.size() >= kMaximoDoHistorico)
          for (const auto& item : l) mais_antigo = std::min(mais_antigo.value_or(item.em), item.em);
        bool mudou = false;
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

std::expected<void, std::string> varrer_pendentes(const fs::path& pasta_de_dados, std::uint64_t agora) {
  std::error_code ec;
  fs::directory_iterator it(pasta(pasta_de_dados), ec);
  if (ec) return {};
  std::vector<std::pair<std::uint64_t, std::string>> vivos;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path caminho = it->path();
    if (caminho.extension() != ".json") continue;
    const std::string id = caminho.stem().string();
    if (!id_de_pendente_valido(id)) continue;
    auto texto = base::ler_arquivo(caminho);
    if (!texto) continue;  // an entry that cannot be read is skipped
    auto meta = ler_meta_de_texto(*texto);
    if (!meta) {
      apagar_pendente(pasta_de_dados, id);
      continue;
    }
    const std::uint64_t idade = meta->em > agora ? 0 : agora - meta->em;
    if (meta->em == 0 || idade > kIdadeMaximaDoPendente) {
      apagar_pendente(pasta_de_dados, id);
      continue;
    }
    vivos.emplace_back(meta->em, id);
  }
  std::ranges::sort(vivos, [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t k = kPendentesGuardados; k < vivos.size(); ++k) apagar_pendente(pasta_de_dados, vivos[k].second);
  if (vivos.size() > kPendentesGuardados) vivos.resize(kPendentesGuardados);
  if (vivos.empty()) return {};
  return listar_os_sem_entrada(pasta_de_dados, vivos, agora);
}

}  // namespace vozelo::historico
