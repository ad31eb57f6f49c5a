/*
 * Keeps the dictation history as one JSON file that is read whole, changed in memory and written
 * whole. Changes pass through `alterar_historico`, which takes the lock, reads strictly, lets a
 * callback edit the list and saves if the callback says so. The list helpers work on a list handed
 * to them and touch neither the file nor the lock. The lenient reading, for display, turns
 * failures into an empty list, while the changing path tells a missing file from a damaged or
 * unreadable one.
 */
#include "historico/historico.hpp"

#include <algorithm>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "lib/diario.hpp"
#include "lib/loja.hpp"
#include "lib/resguardo.hpp"

namespace vozelo::historico {
namespace json = base::json;

namespace {

// `ms` is an unsigned number without a bound in the file; one past 64 bits is kept as the largest value we
// hold instead of making the whole list unreadable.
std::expected<Item, std::string> ler_item(json::Valor&& e) {
  // Only `ms` is clamped: 18446744073709551616 becomes 18446744073709551615. A negative number
  // past the bound is left as it is for the record reader to judge.
  if (json::Objeto* o = e.objeto())
    for (auto& [chave, valor] : *o)
      if (const json::Inteiro* i = valor.inteiro(); chave == "ms" && i && i->excede && !i->negativo)
        valor = json::Valor(std::numeric_limits<std::uint64_t>::max());
  return json::ler_registro<Item>(std::move(e));
}

}  // namespace

std::expected<Lista, std::string> ler_historico_de_texto(std::string_view texto) {
  auto v = json::ler(base::sem_bom(texto));
  if (!v) return std::unexpected(std::move(v.error()));
  json::Lista* l = v->lista();
  if (!l) return std::unexpected(json::tipo_invalido(*v, "uma lista"));
  // A list past the limit (written by hand, or by another program) is cut here, newest first, as the next
  // entry would cut it; every entry must still read for the file to count as a history.
  Lista saida;
  saida.reserve(std::min(l->size(), kMaximoDoHistorico));
  for (std::size_t k = 0; k < l->size(); ++k) {
    json::Valor& e = (*l)[k];
    const json::Objeto* o = e.objeto();
    if (!o) return std::unexpected(fmt::format("no item {}: {}", k, json::tipo_invalido(e, "um objeto")));
    // These three keys must be present, and the check comes before the conversion so that the
    // error can name the one missing. The other fields of an entry may be absent.
    for (const std::string_view chave : {"texto", "ms", "em"}) {
      bool tem = false;
      for (const auto& [c, _] : *o) tem = tem || c == chave;
      if (!tem) return std::unexpected(fmt::format("no item {}: falta o campo `{}`", k, chave));
    }
    // The entry is moved from here, so `o`, which points into it, must not be used after this
    // line.
    auto item = ler_item(std::move(e));
    if (!item) return std::unexpected(fmt::format("no item {}: {}", k, item.error()));
    // Entries past the limit are converted and then dropped: in a list of 45, a malformed entry at
    // index 44 still fails the whole reading.
    if (saida.size() < kMaximoDoHistorico) saida.push_back(std::move(*item));
  }
  return saida;
}

namespace {

std::filesystem::path caminho(const std::filesystem::path& pasta) { return pasta / kArquivoDoHistorico; }

}  // namespace

// Must not be the start of a read-change-write: an unreadable file looks empty here, and saving
// that result would wipe it.
Lista carregar_historico(const std::filesystem::path& pasta_de_dados) {
  auto texto = base::ler_arquivo(caminho(pasta_de_dados));
  if (!texto) return {};
  auto lista = ler_historico_de_texto(*texto);
  return lista ? std::move(*lista) : Lista{};
}

std::expected<void, std::string> salvar_historico(const std::filesystem::path& pasta_de_dados, const Lista& lista) {
  return lib::gravar_arquivo_de_dados(pasta_de_dados, kArquivoDoHistorico, json::texto_bonito(lista));
}

Lista empilhar_no_historico(Lista lista, Item novo) {
  lista.insert(lista.begin(), std::move(novo));
  // With 40 entries held, the insertion makes 41 and the last one, the oldest, falls off.
  if (lista.size() > kMaximoDoHistorico) lista.resize(kMaximoDoHistorico);
  return lista;
}

// Fills in the text of a recording that was waiting and clears both its id and its failure. The
// loop does not stop at the first match, and an unknown id leaves the list as it was.
Lista resolver_pendente_no_historico(Lista lista, std::string_view id, std::string_view texto) {
  for (auto& item : lista)
    if (item.pendente && *item.pendente == id) {
      item.texto = std::string(texto);
      item.pendente.reset();
      item.falha.reset();
    }
  return lista;
}

base::TravaOrdenada& trava_do_historico() {
  // Never destroyed: a task may still write during exit.
  static base::TravaOrdenada* m = new base::TravaOrdenada(base::ordem::gravacao_historico);
  return *m;
}

std::expected<void, std::string> alterar_historico(const std::filesystem::path& pasta_de_dados,
                                                   const std::function<bool(Lista&)>& mudar,
                                                   std::uint64_t agora_em_segundos) {
  // Held until the return, so also while `mudar` runs. `mudar` must not change the history through
  // another call, because the save below writes the list read before it.
  std::lock_guard trava(trava_do_historico());
  const auto arquivo = caminho(pasta_de_dados);
  Lista lista;
  if (auto texto = base::ler_arquivo(arquivo)) {
    if (auto lida = ler_historico_de_texto(*texto)) {
      lista = std::move(*lida);
    } else {
      // The damaged file is set aside before `mudar` is asked, so this happens even when nothing
      // is saved afterwards. The change then starts from an empty list.
      const auto aparte = lib::por_de_lado_ou_reter(pasta_de_dados, kArquivoDoHistorico, "nao lia", agora_em_segundos);
      if (!aparte) return std::unexpected(aparte.error());
      lib::escrever_no_diario(fmt::format("[historico] o arquivo nao lia ({}); guardei como {}",
                                          lib::texto_de_fora(lida.error()), *aparte));
    }
  } else if (base::existe(arquivo)) {
    // There but unreadable (rights, a folder in its place): overwriting it could lose what it holds.
    return std::unexpected(std::move(texto.error()));
  }
  // Declining to save counts as success, so a caller that needs to know whether anything changed
  // must record it inside `mudar`.
  if (!mudar(lista)) return {};
  return salvar_historico(pasta_de_dados, lista);
}

std::expected<bool, std::string> aplicar_correcao_no_historico(const std::filesystem::path& pasta_de_dados,
                                                               std::size_t indice, std::string_view antes,
                                                               std::string_view depois,
                                                               std::uint64_t agora_em_segundos) {
  // The flags carry out of the callback what `alterar_historico` does not report: whether the
  // entry was changed, or was found with another text.
  bool corrigido = false;
  bool andou = false;
  auto salvo = alterar_historico(
      pasta_de_dados,
      [&](Lista& lista) {
        if (indice >= lista.size()) return false;
        // The index alone does not identify an entry: if a dictation is added while the edit of
        // entry 0 is open, that entry moves to 1 and index 0 holds another text.
        if (lista[indice].texto != antes) {
          andou = true;
          return false;
        }
        lista[indice].texto = std::string(depois);
        corrigido = true;
        return true;
      },
      agora_em_segundos);
  // Logged after the call, when the history lock is already released.
  if (andou) lib::escrever_no_diario("[correcao] a lista andou desde que a edicao abriu: nao gravei");
  // Tested before `corrigido`, which is set ahead of the save and would be true even if the write
  // failed.
  if (!salvo) return std::unexpected(std::move(salvo.error()));
  return corrigido;
}

// Judges the file by the strict reading, as the lenient one would pass a damaged file off as an
// empty history.
lib::DeclaracaoDeLoja declaracao_do_historico() {
  return {kArquivoDoHistorico, [](const std::filesystem::path& pasta) {
            const auto texto = base::ler_arquivo(pasta / kArquivoDoHistorico);
            return texto && ler_historico_de_texto(*texto).has_value();
          }};
}

}  // namespace vozelo::historico
