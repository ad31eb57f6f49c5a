#include "estilos/comandos.hpp"

#include <fmt/format.h>

#include "base/tempo.hpp"
#include "estilos/instrucao.hpp"
#include "lib/despacho.hpp"
#include "lib/diario.hpp"
#include "sincronia/emissor.hpp"

namespace vozelo::estilos {
namespace {

namespace json = base::json;

json::Valor como_valor(const ListaDeEstilos& lista) { return json::Conversor<ListaDeEstilos>::escrever(lista); }

}  // namespace

std::mutex& trava_do_arquivo_de_estilos() {
  static std::mutex trava;
  return trava;
}

std::string instrucao_do_modo(const GuardaDeEstilos& estilos, std::string_view modo) {
  return estilos.com([&](const ListaDeEstilos& lista) {
    const Estilo* e = estilo_por_id(lista, modo);
    return e ? instrucao_do_estilo(*e) : std::string();
  });
}

Resposta ler_estilos(const GuardaDeEstilos& estilos) { return como_valor(estilos.copia()); }

Resposta listar_modos(const GuardaDeEstilos& estilos) {
  return estilos.com([](const ListaDeEstilos& lista) {
    json::Lista pares;
    for (const Estilo& e : lista) pares.emplace_back(json::Lista{json::Valor(e.id), json::Valor(e.nome)});
    return json::Valor(std::move(pares));
  });
}

Resposta novo_id_de_estilo(const GuardaDeEstilos& estilos, std::string_view nome) {
  return estilos.com([&](const ListaDeEstilos& lista) { return json::Valor(gerar_id_de_estilo(nome, lista)); });
}

Resposta salvar_estilos(const std::filesystem::path& pasta_de_dados, GuardaDeEstilos& estilos, ListaDeEstilos novos,
                        const AtualizarBarra& atualizar_barra) {
  ListaDeEstilos mesclada = mesclar_estilos_padrao(std::move(novos));
  {
    std::lock_guard gravacao(trava_do_arquivo_de_estilos());
    if (auto gravado = gravar_estilos(pasta_de_dados, mesclada, base::agora_em_segundos()); !gravado)
      return std::unexpected(std::move(gravado.error()));
    estilos.trocar(mesclada);
  }
  if (atualizar_barra) atualizar_barra(mesclada);
  return json::Valor();
}

Resposta restaurar_estilos(const std::filesystem::path& pasta_de_dados, GuardaDeEstilos& estilos,
                           const AtualizarBarra& atualizar_barra) {
  ListaDeEstilos restaurada;
  {
    std::lock_guard gravacao(trava_do_arquivo_de_estilos());
    restaurada = repor_estilos_embutidos(estilos.copia());
    if (auto gravado = gravar_estilos(pasta_de_dados, restaurada, base::agora_em_segundos()); !gravado)
      return std::unexpected(std::move(gravado.error()));
    estilos.trocar(restaurada);
  }
  if (atualizar_barra) atualizar_barra(restaurada);
  lib::escrever_no_diario("[estilos] embutidos restaurados ao padrao de fabrica");
  return como_valor(restaurada);
}

Resposta aprender_regra(const std::filesystem::path& pasta_de_dados, GuardaDeEstilos& estilos, std::string_view modo,
                        std::string_view regra, const sincronia::Emissor& emitir) {
  ListaDeEstilos lista;
  {
    std::lock_guard gravacao(trava_do_arquivo_de_estilos());
    lista = estilos.copia();
    const auto alvo = std::ranges::find(lista, modo, &Estilo::id);
    if (alvo == lista.end() || !aprender_regra_no_estilo(*alvo, regra)) return json::Valor(false);
    if (auto gravado = gravar_estilos(pasta_de_dados, lista, base::agora_em_segundos()); !gravado)
      return std::unexpected(std::move(gravado.error()));
    estilos.trocar(lista);
  }
  if (emitir) emitir("vozelo:estilos", como_valor(lista));
  lib::escrever_no_diario(
      fmt::format("[aprendizado] guardei em {}: {}", lib::texto_de_fora(modo), lib::texto_de_fora(regra)));
  return json::Valor(true);
}

void registrar_comandos_de_estilos(lib::Despachante& d) {
  d.registrar_comando("ler_estilos", [](lib::AppState& s) { return ler_estilos(s.estilos); });
  d.registrar_comando("listar_modos", [](lib::AppState& s) { return listar_modos(s.estilos); });
  d.registrar_comando("novo_id_de_estilo",
                      [](lib::AppState& s, std::string nome) { return novo_id_de_estilo(s.estilos, nome); });
  // The bar refresh joins with the bar's area (its profile and "vozelo:barra").
  d.registrar_comando("salvar_estilos", [](lib::AppState& s, ListaDeEstilos novos) {
    return salvar_estilos(s.pasta_de_dados, s.estilos, std::move(novos), {});
  });
  d.registrar_comando("restaurar_estilos",
                      [](lib::AppState& s) { return restaurar_estilos(s.pasta_de_dados, s.estilos, {}); });
  d.registrar_comando("aprender_regra", [](lib::Aplicativo& app, lib::AppState& s, std::string modo,
                                           std::string regra) {
    return aprender_regra(s.pasta_de_dados, s.estilos, modo, regra, sincronia::emissor_do_app(app));
  });
}

}  // namespace vozelo::estilos
