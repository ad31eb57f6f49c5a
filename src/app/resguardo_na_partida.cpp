#include "app/resguardo_na_partida.hpp"

#include "app/loja_das_paginas.hpp"

#include <array>
#include <span>
#include <utility>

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

// Keeps what the reader gave (the last reading wins: the backup's, when the file in place did not read).
template <class T>
bool guardar(std::optional<T>& onde, std::optional<T> lido) {
  onde = std::move(lido);
  return onde.has_value();
}

const lib::LeituraDeArquivo kNotas = {
    "notas.json", [](const fs::path& p) { return notas::ler_arquivo_de_notas(p).has_value(); }};

}  // namespace

LidosNaPartida resguardar_na_partida(const fs::path& pasta_de_dados, base::Agendador* tarefas,
                                     std::shared_ptr<const void> vigia) {
  // Only one program runs on the folder (the single instance), so a temporary file now is a dead write's.
  base::remover_temporarios_esquecidos(pasta_de_dados);
  if (const fs::path resguardo = lib::pasta_de_resguardo(pasta_de_dados); !resguardo.empty())
    base::remover_temporarios_esquecidos(resguardo);
  if (const int devolvidos = lib::restaurar_resguardo(pasta_de_dados); devolvidos != 0)
    lib::escrever_no_diario(fmt::format("[resguardo] a pasta veio vazia, devolvi {} arquivo(s)", devolvidos));

  LidosNaPartida lidos;
  // Every file with a copy in the backup folder, "automatico.json" and the pages' "loja.json" included (their
  // writers copy them there too);
  // the notes, the largest file and one the first paint does not need, are judged at their first use.
  const std::array<lib::LeituraDeArquivo, 10> agora = {{
      {"config.json", [&](const fs::path& p) { return guardar(lidos.config, lib::ler_arquivo_de_config(p)); }},
      {"dicionario.json", [&](const fs::path& p) { return guardar(lidos.dicionario, dicionario::carregar_dicionario(p)); }},
      {"estilos.json", [&](const fs::path& p) { return guardar(lidos.estilos, estilos::ler_arquivo_de_estilos(p)); }},
      {"atalhos.json", [&](const fs::path& p) { return guardar(lidos.atalhos, atalhos::carregar_atalhos(p)); }},
      {"estatisticas.json",
       [&](const fs::path& p) { return guardar(lidos.estatisticas, estatisticas::ler_arquivo_de_estatisticas(p)); }},
      {"historico.json", historico_le},
      {"rascunho.md", [](const fs::path& p) { return notas::ler_arquivo_do_rascunho(p).has_value(); }},
      {"perfil.png", perfil::foto_le},
      {"automatico.json",
       [&](const fs::path& p) { return guardar(lidos.automatico, automatico::ler_arquivo_do_automatico(p)); }},
      {kArquivoDaLoja, [](const fs::path& p) { return ler_loja_das_paginas(p).has_value(); }},
  }};
  auto para_copiar = lib::julgar_na_partida(pasta_de_dados, agora, std::span(&kNotas, 1));
  auto atualizar = [pasta_de_dados, para_copiar = std::move(para_copiar), vigia = std::move(vigia)] {
    lib::atualizar_resguardo(pasta_de_dados, para_copiar);
  };
  if (tarefas)
    tarefas->lancar(std::move(atualizar));
  else
    atualizar();
  return lidos;
}

}  // namespace vozelo::app
