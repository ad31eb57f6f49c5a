/*
 * Loads, saves and first creates the dictionary file. The start-up load tries its sources in
 * order: the record already read, the backup copy, then a seed made from the settings' vocabulary.
 * A file that does not read must be out of the way before either of the last two is written.
 * Ordinary saves also leave a change mark; start-up writes use the plain writer and leave none.
 */
#include "dicionario/dicionario.hpp"

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/unicode.hpp"
#include "lib/diario.hpp"
#include "lib/marcas.hpp"
#include "lib/resguardo.hpp"

namespace vozelo::dicionario {
namespace {

namespace json = base::json;
namespace fs = std::filesystem;
constexpr std::string_view kArquivo = "dicionario.json";

std::expected<void, std::string> escrever_dicionario(const fs::path& pasta, const Dicionario& d) {
  return lib::gravar_arquivo_de_dados(pasta, kArquivo, json::texto_bonito(d));
}

}  // namespace

std::optional<Dicionario> carregar_dicionario(const fs::path& pasta) {
  const auto texto = lib::ler_arquivo_de_dados(pasta, kArquivo);
  if (!texto) return std::nullopt;
  auto lido = json::ler_de_texto<Dicionario>(*texto);
  if (!lido) return std::nullopt;
  return std::move(*lido);
}

std::expected<void, std::string> gravar_dicionario(const fs::path& pasta, const Dicionario& d, std::uint64_t agora) {
  if (auto gravado = escrever_dicionario(pasta, d); !gravado) return gravado;
  lib::marcar_mudanca(pasta, "dicionario", agora);
  return {};
}

std::vector<std::string> termos_do_vocabulario(std::string_view vocabulario) {
  std::vector<std::string> termos;
  std::size_t inicio = 0;
  while (inicio <= vocabulario.size()) {
    // Without another comma `find` gives npos, which `min` turns into the size; `fim + 1` then
    // passes the end and stops the loop. "a, b," is cut at 1, 4 and 5 and gives "a" and "b", the
    // last piece being empty. An empty text makes one pass and gives no terms.
    const std::size_t fim = std::min(vocabulario.find(',', inicio), vocabulario.size());
    const std::string_view pedaco = base::aparar(vocabulario.substr(inicio, fim - inicio));
    if (!pedaco.empty()) termos.emplace_back(pedaco);
    inicio = fim + 1;
  }
  return termos;
}

Dicionario carregar_dicionario_na_partida(const fs::path& pasta, std::string_view vocabulario, std::uint64_t agora) {
  return carregar_dicionario_na_partida(pasta, carregar_dicionario(pasta), vocabulario, agora);
}

Dicionario carregar_dicionario_na_partida(const fs::path& pasta, std::optional<Dicionario> lido,
                                          std::string_view vocabulario, std::uint64_t agora) {
  if (lido) return std::move(*lido);
  const Dicionario semente{termos_do_vocabulario(vocabulario), {}, std::nullopt};
  const fs::path caminho = pasta / kArquivo;
  if (base::existe(caminho)) {
    // One that cannot be set aside is held for the run, so neither the seed nor a later save replaces it.
    const auto aparte = lib::por_de_lado_ou_reter(pasta, kArquivo, "nao le", agora);
    // Returns before the backup is tried, because the damaged file is still at this path and
    // putting the copy back would write over it.
    if (!aparte) return semente;
    lib::escrever_no_diario(fmt::format("[dicionario] dicionario.json nao lia; guardei como {}", *aparte));
  }
  // The backup is looked at before the seed is written, since that write makes a backup copy of
  // its own and would replace the good one.
  if (const fs::path resguardo = lib::pasta_de_resguardo(pasta); !resguardo.empty()) {
    if (auto copia = carregar_dicionario(resguardo)) {
      if (auto gravado = escrever_dicionario(pasta, *copia); !gravado)
        lib::escrever_no_diario(fmt::format("[dicionario] nao consegui devolver a copia do resguardo: {}",
                                            gravado.error()));
      else
        lib::escrever_no_diario("[dicionario] devolvi o dicionario da copia do resguardo");
      // The copy serves this run even when it could not be written back.
      return std::move(*copia);
    }
  }
  if (auto gravado = escrever_dicionario(pasta, semente); !gravado)
    lib::escrever_no_diario(fmt::format("[dicionario] nao consegui semear: {}", gravado.error()));
  return semente;
}

lib::DeclaracaoDeLoja declaracao_do_dicionario(std::optional<Dicionario>* lido) {
  // The store is judged with the same loader the start-up uses, so both agree on which files count
  // as readable.
  return {.nome_do_arquivo = kArquivo,
          .julgar = lib::julgar_com(&carregar_dicionario, lido),
          .sincronia = lib::SincroniaDaLoja{"dicionario", &lib::conferir_como<Dicionario>}};
}

}  // namespace vozelo::dicionario
