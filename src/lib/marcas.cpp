/*
 * Keeps one JSON object on disk, a member per kind, read and rewritten whole. Loading and writing
 * take no lock themselves, so a caller that does both must hold the mutex across the pair, as
 * `marcar_mudanca` does.
 */
#include "lib/marcas.hpp"

#include "base/arquivo.hpp"
#include "lib/loja.hpp"

namespace vozelo::lib {
namespace {

namespace json = base::json;
constexpr std::string_view kArquivo = "sincronia.json";

}  // namespace

base::TravaOrdenada& trava_de_marcas() {
  static base::TravaOrdenada trava(base::ordem::gravacao_marcas);
  return trava;
}

Marcas carregar_marcas(const std::filesystem::path& pasta_de_dados) {
  const auto texto = ler_arquivo_de_dados(pasta_de_dados, kArquivo);
  if (!texto) return {};
  const auto valor = json::ler(*texto);
  if (!valor || !valor->objeto()) return {};
  Marcas marcas;
  for (const auto& [tipo, conteudo] : *valor->objeto()) {
    auto marca = json::Conversor<Marca>::ler(conteudo);
    // One mark that does not read discards those already gathered, so no partial map is returned.
    if (!marca) return {};
    marcas.emplace(tipo, *marca);
  }
  return marcas;
}

std::expected<void, std::string> gravar_marcas(const std::filesystem::path& pasta_de_dados, const Marcas& marcas) {
  json::Objeto objeto;
  for (const auto& [tipo, marca] : marcas) objeto.emplace_back(tipo, json::para_valor(marca));
  if (auto criada = base::criar_pasta(pasta_de_dados); !criada) return criada;
  return base::escrever_atomico(pasta_de_dados / kArquivo, json::bonito(json::Valor(std::move(objeto))));
}

void marcar_mudanca(const std::filesystem::path& pasta_de_dados, std::string_view tipo, std::uint64_t segundos) {
  std::lock_guard trava(trava_de_marcas());
  Marcas marcas = carregar_marcas(pasta_de_dados);
  // An existing mark keeps its other fields: `servidor_em` 100 and `local_em` 50 become 100 and 60
  // when `segundos` is 60. A new kind starts from zeros without `conta`.
  auto [pos, novo] = marcas.try_emplace(std::string(tipo));
  (void)novo;
  pos->second.local_em = segundos;
  (void)gravar_marcas(pasta_de_dados, marcas);
}

}  // namespace vozelo::lib
