/*
 * Carries the settings record between memory, JSON text and "config.json". Reading parses the text
 * and then decodes the record, and a failure at either step ends it; `ler_arquivo_de_config` drops
 * the reason and gives nothing. `carregar_config` turns nothing into defaults, then repairs the
 * two fields that could hold an unusable value, so loading can also write the file.
 */
#include "lib/config.hpp"

#include <algorithm>
#include <array>

#include "base/arquivo.hpp"
#include "base/unicode.hpp"
#include "lib/loja.hpp"

namespace vozelo::lib {
namespace {

namespace fs = std::filesystem;
namespace json = base::json;

constexpr std::string_view kArquivo = "config.json";

constexpr std::array<std::string_view, 4> modelos_aposentados = {"gemma-7b-it", "llama3-8b-8192",
                                                                 "mixtral-8x7b-32768", "llama-3.1-8b-instant"};

bool em_branco(std::string_view t) { return base::aparar(t).empty(); }

}  // namespace

Config config_padrao() { return Config{}; }

std::expected<Config, std::string> desserializar_config(const json::Valor& valor) {
  return json::ler_registro<Config>(valor, config_padrao());
}

std::expected<Config, std::string> ler_config_de_texto(std::string_view texto) {
  auto valor = json::ler(texto);
  if (!valor) return std::unexpected(std::move(valor.error()));
  return desserializar_config(*valor);
}

std::string serializar_config(const Config& c) { return json::texto_compacto(c); }

std::string texto_do_arquivo_de_config(const Config& c) { return json::texto_bonito(c); }

std::expected<void, std::string> gravar_config(const fs::path& pasta_de_dados, const Config& c) {
  return gravar_arquivo_de_dados(pasta_de_dados, kArquivo, texto_do_arquivo_de_config(c));
}

std::optional<Config> ler_arquivo_de_config(const fs::path& pasta_de_dados) {
  auto conteudo = base::ler_arquivo(pasta_de_dados / kArquivo);
  if (!conteudo) return std::nullopt;
  auto lido = ler_config_de_texto(base::sem_bom(*conteudo));
  if (!lido) return std::nullopt;
  return std::move(*lido);
}

Config carregar_config(const fs::path& pasta_de_dados, const AtalhoValido& atalho_valido) {
  return carregar_config(pasta_de_dados, ler_arquivo_de_config(pasta_de_dados), atalho_valido);
}

Config carregar_config(const fs::path& pasta_de_dados, std::optional<Config> lido, const AtalhoValido& atalho_valido) {
  const fs::path caminho = pasta_de_dados / kArquivo;
  Config c = std::move(lido).value_or(config_padrao());
  bool migrou = false;
  // Retired names match exactly, while a value of blanks only counts as unset. A file with
  // "gemma-7b-it" and an accepted hotkey changes just this field and is written back once.
  if (std::ranges::find(modelos_aposentados, c.modelo_limpeza) != modelos_aposentados.end() ||
      em_branco(c.modelo_limpeza)) {
    c.modelo_limpeza = "openai/gpt-oss-20b";
    migrou = true;
  }
  if (!atalho_valido(c.atalho)) {
    c.atalho = "Win+Alt";
    migrou = true;
  }
  // With no file on disk nothing is created here. A failed write is ignored: the repaired record
  // still serves this run, and the next load repairs the file's values again.
  if (migrou && base::existe(caminho)) (void)gravar_config(pasta_de_dados, c);
  return c;
}

DeclaracaoDeLoja declaracao_da_config(std::optional<Config>* lido) {
  return {kArquivo, julgar_com(&ler_arquivo_de_config, lido)};
}

}  // namespace vozelo::lib
