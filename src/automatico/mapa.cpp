/*
 * Keeps the user's automatic-mode map and decides from it which mode a dictation gets. Edits
 * normalise the key, then change a map passed in; reading and writing the file are separate steps,
 * so the caller orders them. The mode comes from a remembered manual exception if it is for the
 * same place, then from the map and the built-in tables, then from the settings. Settings changes
 * create that exception, and finished dictations feed the list of places that decides the one-time
 * suggestion.
 */
#include "automatico/mapa.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "lib/diario.hpp"

namespace vozelo::automatico {
namespace {

namespace json = base::json;
constexpr std::string_view kArquivo = "automatico.json";

std::string chave_normalizada(std::string_view chave) { return base::minusculas(base::aparar(chave)); }

bool embutida(std::string_view chave) {
  return std::ranges::find(apps_embutidos(), chave, &Entrada::chave) != apps_embutidos().end() ||
         std::ranges::find(sites_embutidos(), chave, &Entrada::chave) != sites_embutidos().end();
}

AppDoModo entrada(std::string_view chave, bool e_embutida) {
  return {std::string(chave), nome_da_chave(chave), e_embutida};
}

}  // namespace

std::optional<MapaDoUsuario> ler_arquivo_do_automatico(const std::filesystem::path& pasta_de_dados) {
  const auto texto = lib::ler_arquivo_de_dados(pasta_de_dados, kArquivo);
  if (!texto) return std::nullopt;
  auto mapa = json::ler_de_texto<MapaDoUsuario>(*texto);
  if (!mapa) return std::nullopt;
  return std::move(*mapa);
}

MapaDoUsuario carregar_automatico(const std::filesystem::path& pasta_de_dados) {
  return ler_arquivo_do_automatico(pasta_de_dados).value_or(MapaDoUsuario{});
}

std::expected<void, std::string> gravar_automatico(const std::filesystem::path& pasta_de_dados,
                                                   const MapaDoUsuario& mapa) {
  return lib::gravar_arquivo_de_dados(pasta_de_dados, kArquivo, json::texto_bonito(mapa));
}

// A key keeps at most one pair, and setting it again moves it to the end, which matters for
// browsers, where the first matching pair wins: with "gmail" then "notion", setting "gmail" again
// leaves "notion" ahead.
void colocar_app_no_modo(MapaDoUsuario& mapa, std::string_view chave_bruta, std::string_view modo) {
  const std::string chave = chave_normalizada(chave_bruta);
  // An empty key would match every browser title, since an empty text is contained in any other.
  if (chave.empty()) return;
  std::erase_if(mapa.meus, [&](const auto& par) { return par.first == chave; });
  std::erase(mapa.desligados, chave);
  mapa.meus.emplace_back(chave, std::string(modo));
}

void tirar_app_do_modo(MapaDoUsuario& mapa, std::string_view chave_bruta) {
  const std::string chave = chave_normalizada(chave_bruta);
  std::erase_if(mapa.meus, [&](const auto& par) { return par.first == chave; });
  // Erasing the pair is not enough for a built-in key: "slack.exe" would fall back to the table's
  // "whatsapp", so it is switched off too, once.
  if (embutida(chave) && std::ranges::find(mapa.desligados, chave) == mapa.desligados.end())
    mapa.desligados.push_back(chave);
}

json::Valor apps_do_modo(std::string_view modo, const MapaDoUsuario& mapa) {
  std::vector<AppDoModo> lista;
  std::vector<std::string_view> chaves;
  // A built-in key the user put elsewhere leaves its old list: "slack.exe" set to "email" is
  // absent from "whatsapp" and shows under "email" as the user's.
  const auto noutro_modo = [&](std::string_view chave) {
    return std::ranges::any_of(mapa.meus, [&](const auto& par) { return par.first == chave && par.second != modo; });
  };
  const auto embutidas = [&](std::span<const Entrada> tabela) {
    for (const Entrada& e : tabela) {
      if (e.modo != modo || std::ranges::find(mapa.desligados, e.chave) != mapa.desligados.end() ||
          noutro_modo(e.chave))
        continue;
      lista.push_back(entrada(e.chave, true));
      chaves.push_back(e.chave);
    }
  };
  embutidas(apps_embutidos());
  embutidas(sites_embutidos());
  for (const auto& [chave, modo_do_par] : mapa.meus) {
    // A user's pair that repeats a built-in one in the same mode is skipped, so the row stays
    // marked as built-in.
    if (modo_do_par != modo || std::ranges::find(chaves, chave) != chaves.end()) continue;
    lista.push_back(entrada(chave, false));
    // This view points into the map, not into the row just added, whose text may move when the
    // list grows.
    chaves.push_back(chave);
  }
  return json::Conversor<std::vector<AppDoModo>>::escrever(lista);
}

json::Valor listar_apps_dos_modos(const GuardaDoMapa& mapa, const estilos::GuardaDeEstilos& estilos) {
  return mapa.com([&](const MapaDoUsuario& m) {
    return estilos.com([&](const estilos::ListaDeEstilos& lista) {
      json::Objeto objeto;
      for (const estilos::Estilo& e : lista) {
        json::Valor valor = apps_do_modo(e.id, m);
        // Two styles with one id share a single key, and the later one's list replaces the
        // earlier.
        const auto antigo = std::ranges::find(objeto, e.id, &std::pair<std::string, json::Valor>::first);
        if (antigo != objeto.end())
          antigo->second = std::move(valor);
        else
          objeto.emplace_back(e.id, std::move(valor));
      }
      return json::Valor(std::move(objeto));
    });
  });
}

std::optional<std::string> rotulo_do_lugar(const Lugar& lugar, const GuardaDoMapa& mapa,
                                           const estilos::GuardaDeEstilos& estilos) {
  const auto modo = mapa.com([&](const MapaDoUsuario& m) { return modo_do_lugar(lugar, m); });
  if (!modo) return std::nullopt;
  return estilos.com([&](const estilos::ListaDeEstilos& lista) {
    const estilos::Estilo* e = estilos::estilo_por_id(lista, *modo);
    return e ? e->nome : *modo;
  });
}

// Counts distinct modes, not places: slack.exe and discord.exe both give "whatsapp" and count
// once; adding outlook.exe makes two and returns true.
bool deve_sugerir_automatico(const std::vector<Lugar>& lugares) {
  std::set<std::string> modos;
  for (const Lugar& l : lugares)
    if (auto modo = modo_embutido_do_lugar(l)) modos.insert(std::move(*modo));
  return modos.size() >= 2;
}

std::string modo_do_ditado(const lib::Config& config, const Lugar& ultimo, GuardaDaExcecao& excecao,
                           const GuardaDoMapa& mapa) {
  if (!config.modo_automatico) return config.modo;
  const std::string chave = chave_do_lugar(ultimo);
  return excecao.com([&](Excecao& e) {
    // The exception lasts only while dictations stay at its place. The first one elsewhere drops
    // it, and returning later does not bring it back.
    if (e && e->first == chave) return e->second;
    e.reset();
    return mapa.com([&](const MapaDoUsuario& m) { return modo_do_lugar(ultimo, m).value_or(config.modo); });
  });
}

void anotar_excecao_manual(const lib::Config& atual, const lib::Config& nova, const GuardaDoUltimoApp& ultimo_app,
                           GuardaDaExcecao& excecao, const lib::Emissor& emitir) {
  // Turning automatic mode on or off is no exception, even if the mode changes in the same save.
  if (!atual.modo_automatico || !nova.modo_automatico || atual.modo == nova.modo) return;
  const std::string chave = ultimo_app.com([](const Lugar& l) { return chave_do_lugar(l); });
  if (chave.empty()) {
    lib::escrever_no_diario("[automatico] troca na mao sem lugar conhecido: nao guardei excecao");
    return;
  }
  lib::escrever_no_diario(fmt::format("[automatico] excecao: {} vale em {}", lib::texto_de_fora(nova.modo),
                                      lib::texto_de_fora(chave)));
  excecao.trocar(Excecao{std::in_place, chave, nova.modo});
  if (emitir) emitir("automatico-excecao", json::Valor(nova.modo));
}

void anotar_lugar_e_sugerir(const Lugar& lugar, GuardaDeLugares& lugares, std::atomic<bool>& sugestao_feita,
                            const lib::Config& config, const SalvarConfig& salvar_config,
                            const lib::Emissor& emitir) {
  if (lugar.exe.empty()) return;
  const bool cabe = lugares.com([&](std::vector<Lugar>& v) {
    if (std::ranges::find(v, lugar) == v.end()) v.push_back(lugar);
    return !config.modo_automatico && !config.sugeriu_automatico && deve_sugerir_automatico(v);
  });
  // The order matters: the flag is set only when a suggestion is due, and the exchange lets one of
  // several callers through.
  if (!cabe || sugestao_feita.exchange(true)) return;
  lib::Config marcada = config;
  marcada.sugeriu_automatico = true;
  if (salvar_config)
    if (auto salvo = salvar_config(std::move(marcada)); !salvo)
      lib::escrever_no_diario(fmt::format("[automatico] nao consegui marcar a sugestao: {}", salvo.error()));
  lib::escrever_no_diario("[automatico] sugerindo ligar o modo automatico");
  if (emitir) emitir("sugere-automatico", json::Valor());
}

lib::DeclaracaoDeLoja declaracao_do_automatico(std::optional<MapaDoUsuario>* lido) {
  return {kArquivo, lib::julgar_com(&ler_arquivo_do_automatico, lido), lib::ResguardoDaLoja::copia};
}

}  // namespace vozelo::automatico
