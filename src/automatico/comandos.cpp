/*
 * Answers the page's automatic-mode commands with JSON. The two listings only read, taking the
 * map's lock outside the styles' lock, and the places seen are copied out before either. The two
 * edits share one helper that hands a change of the map to its commit together with the file
 * write; when that succeeds they log the edit and return a fresh per-mode listing, and when it
 * fails the error goes back and nothing is logged.
 */
#include "automatico/comandos.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "lib/diario.hpp"

namespace vozelo::automatico {
namespace {

namespace json = base::json;

template <class Editar>
std::expected<void, std::string> editar_e_gravar(const std::filesystem::path& pasta_de_dados, GuardaDoMapa& mapa,
                                                 Editar&& editar) {
  auto feito = mapa.confirmar(
      [&](MapaDoUsuario& copia) {
        editar(copia);
        return true;
      },
      [&](const MapaDoUsuario& copia) { return gravar_automatico(pasta_de_dados, copia); });
  if (!feito) return std::unexpected(std::move(feito.error()));
  return {};
}

}  // namespace

Resposta apps_dos_modos(const GuardaDoMapa& mapa, const estilos::GuardaDeEstilos& estilos) {
  return listar_apps_dos_modos(mapa, estilos);
}

Resposta lugares_vistos(const GuardaDeLugares& lugares, const GuardaDoMapa& mapa,
                        const estilos::GuardaDeEstilos& estilos) {
  // Copied out so that the places' lock is already free when the map's is taken below.
  const std::vector<Lugar> vistos = lugares.copia();
  return mapa.com([&](const MapaDoUsuario& m) {
    return estilos.com([&](const estilos::ListaDeEstilos& lista) {
      std::vector<LugarVisto> saida;
      std::vector<std::string> chaves;
      for (const Lugar& lugar : vistos) {
        if (lugar.exe.empty()) continue;
        const std::string k = chave_do_lugar(lugar);
        const std::size_t barra = k.find('|');
        // Only the page part of a browser key is kept: "chrome.exe|gmail" and "firefox.exe|gmail"
        // both become "gmail" and give one row. A browser with a blank title leaves nothing after
        // the bar and is skipped.
        std::string chave = barra == std::string::npos ? k : k.substr(barra + 1);
        if (chave.empty() || std::ranges::find(chaves, chave) != chaves.end()) continue;
        std::optional<std::string> modo_hoje;
        // Worked out from the place, not from the shortened key, since the lookup needs the
        // program and the title.
        if (const auto modo = modo_do_lugar(lugar, m)) {
          const estilos::Estilo* e = estilos::estilo_por_id(lista, *modo);
          modo_hoje = e ? e->nome : *modo;
        }
        saida.push_back({chave, nome_da_chave(chave), std::move(modo_hoje)});
        // Moved last, because the row above still reads it.
        chaves.push_back(std::move(chave));
      }
      return json::Conversor<std::vector<LugarVisto>>::escrever(saida);
    });
  });
}

Resposta app_no_modo(const std::filesystem::path& pasta_de_dados, GuardaDoMapa& mapa,
                     const estilos::GuardaDeEstilos& estilos, std::string_view chave, std::string_view modo) {
  if (auto feito = editar_e_gravar(pasta_de_dados, mapa, [&](MapaDoUsuario& m) { colocar_app_no_modo(m, chave, modo); });
      !feito)
    return std::unexpected(std::move(feito.error()));
  lib::escrever_no_diario(fmt::format("[automatico] {} passou a levar pro modo {}", lib::texto_de_fora(chave),
                                      lib::texto_de_fora(modo)));
  return listar_apps_dos_modos(mapa, estilos);
}

Resposta app_fora_do_modo(const std::filesystem::path& pasta_de_dados, GuardaDoMapa& mapa,
                          const estilos::GuardaDeEstilos& estilos, std::string_view chave) {
  if (auto feito = editar_e_gravar(pasta_de_dados, mapa, [&](MapaDoUsuario& m) { tirar_app_do_modo(m, chave); });
      !feito)
    return std::unexpected(std::move(feito.error()));
  lib::escrever_no_diario(fmt::format("[automatico] {} nao leva mais a modo nenhum", lib::texto_de_fora(chave)));
  return listar_apps_dos_modos(mapa, estilos);
}

}  // namespace vozelo::automatico
