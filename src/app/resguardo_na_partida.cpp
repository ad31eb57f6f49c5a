#include "app/resguardo_na_partida.hpp"

#include <array>

#include <fmt/format.h>

#include "atalhos/atalhos.hpp"
#include "automatico/mapa.hpp"
#include "base/arquivo.hpp"
#include "dicionario/dicionario.hpp"
#include "estatisticas/estatisticas.hpp"
#include "estilos/estilo.hpp"
#include "historico/historico.hpp"
#include "lib/config.hpp"
#include "lib/diario.hpp"
#include "lib/resguardo.hpp"
#include "notas/notas.hpp"
#include "perfil/foto.hpp"

namespace vozelo::app {
namespace {

namespace fs = std::filesystem;

bool historico_le(const fs::path& pasta) {
  const auto texto = base::ler_arquivo(pasta / historico::kArquivoDoHistorico);
  return texto && historico::ler_historico_de_texto(*texto).has_value();
}

// Every file with a copy in the backup folder, "automatico.json" included (its writer copies it there too).
const std::array<lib::LeituraDeArquivo, 10>& leituras() {
  static const std::array<lib::LeituraDeArquivo, 10> tabela = {{
      {"config.json", [](const fs::path& p) { return lib::ler_arquivo_de_config(p).has_value(); }},
      {"dicionario.json", [](const fs::path& p) { return dicionario::carregar_dicionario(p).has_value(); }},
      {"estilos.json", [](const fs::path& p) { return estilos::ler_arquivo_de_estilos(p).has_value(); }},
      {"atalhos.json", [](const fs::path& p) { return atalhos::carregar_atalhos(p).has_value(); }},
      {"estatisticas.json", [](const fs::path& p) { return estatisticas::ler_arquivo_de_estatisticas(p).has_value(); }},
      {"historico.json", historico_le},
      {"notas.json", [](const fs::path& p) { return notas::ler_arquivo_de_notas(p).has_value(); }},
      {"rascunho.md", [](const fs::path& p) { return notas::ler_arquivo_do_rascunho(p).has_value(); }},
      {"perfil.png", [](const fs::path& p) { return perfil::ler_foto(p).has_value(); }},
      {"automatico.json", [](const fs::path& p) { return automatico::ler_arquivo_do_automatico(p).has_value(); }},
  }};
  return tabela;
}

}  // namespace

void resguardar_na_partida(const fs::path& pasta_de_dados) {
  // Only one program runs on the folder (the single instance), so a temporary file now is a dead write's.
  base::remover_temporarios_esquecidos(pasta_de_dados);
  if (const fs::path resguardo = lib::pasta_de_resguardo(pasta_de_dados); !resguardo.empty())
    base::remover_temporarios_esquecidos(resguardo);
  if (const int devolvidos = lib::restaurar_resguardo(pasta_de_dados); devolvidos != 0)
    lib::escrever_no_diario(fmt::format("[resguardo] a pasta veio vazia, devolvi {} arquivo(s)", devolvidos));
  lib::resguardar_tudo(pasta_de_dados, leituras());
}

}  // namespace vozelo::app
