/*
 * Answers the page's requests about writing styles and supplies the instruction for a dictation's
 * mode. Reads work on the list under its lock or on a copy. Changes go through the store's commit
 * with two callbacks, one editing the list and one writing it to disk, and the bar or the page is
 * told only after the commit has succeeded.
 */
#include "estilos/comandos.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/tempo.hpp"
#include "estilos/instrucao.hpp"
#include "lib/diario.hpp"

namespace vozelo::estilos {
namespace {

namespace json = base::json;

json::Valor como_valor(const ListaDeEstilos& lista) { return json::Conversor<ListaDeEstilos>::escrever(lista); }

// Stamps the save with the current time, which becomes the change mark of the styles.
std::expected<void, std::string> gravar_agora(const std::filesystem::path& pasta, const ListaDeEstilos& lista) {
  return gravar_estilos(pasta, lista, base::agora_em_segundos());
}

}  // namespace

std::string instrucao_do_modo(const GuardaDeEstilos& estilos, std::string_view modo) {
  // The text is built before the lock is released, because `e` points into the guarded list.
  return estilos.com([&](const ListaDeEstilos& lista) {
    const Estilo* e = estilo_por_id(lista, modo);
    return e ? instrucao_do_estilo(*e) : std::string();
  });
}

Resposta ler_estilos(const GuardaDeEstilos& estilos) { return como_valor(estilos.copia()); }

Resposta listar_modos(const GuardaDeEstilos& estilos) {
  return estilos.com([](const ListaDeEstilos& lista) {
    json::Lista pares;
    // Each style becomes an [id, name] pair, in list order.
    for (const Estilo& e : lista) pares.emplace_back(json::Lista{json::Valor(e.id), json::Valor(e.nome)});
    return json::Valor(std::move(pares));
  });
}

Resposta novo_id_de_estilo(const GuardaDeEstilos& estilos, std::string_view nome) {
  return estilos.com([&](const ListaDeEstilos& lista) { return json::Valor(gerar_id_de_estilo(nome, lista)); });
}

Resposta salvar_estilos(const std::filesystem::path& pasta_de_dados, GuardaDeEstilos& estilos, ListaDeEstilos novos,
                        const AtualizarBarra& atualizar_barra) {
  // Merged before the commit so that the stored list and the one given to the bar are the same,
  // with any missing built-in style put back.
  const ListaDeEstilos mesclada = mesclar_estilos_padrao(std::move(novos));
  auto salvo = estilos.confirmar(
      [&](ListaDeEstilos& l) {
        l = mesclada;
        return true;
      },
      [&](const ListaDeEstilos& l) { return gravar_agora(pasta_de_dados, l); });
  if (!salvo) return std::unexpected(std::move(salvo.error()));
  if (atualizar_barra) atualizar_barra(mesclada);
  return json::Valor();
}

Resposta restaurar_estilos(const std::filesystem::path& pasta_de_dados, GuardaDeEstilos& estilos,
                           const AtualizarBarra& atualizar_barra) {
  ListaDeEstilos restaurada;
  auto salvo = estilos.confirmar(
      [&](ListaDeEstilos& l) {
        l = repor_estilos_embutidos(l);
        // Copied out here so that the bar and the reply show exactly the list this commit
        // produced, not one changed afterwards by another.
        restaurada = l;
        return true;
      },
      [&](const ListaDeEstilos& l) { return gravar_agora(pasta_de_dados, l); });
  if (!salvo) return std::unexpected(std::move(salvo.error()));
  if (atualizar_barra) atualizar_barra(restaurada);
  lib::escrever_no_diario("[estilos] embutidos restaurados ao padrao de fabrica");
  return como_valor(restaurada);
}

Resposta aprender_regra(const std::filesystem::path& pasta_de_dados, GuardaDeEstilos& estilos, std::string_view modo,
                        std::string_view regra, const lib::Emissor& emitir) {
  ListaDeEstilos lista;
  auto salvo = estilos.confirmar(
      [&](ListaDeEstilos& l) {
        const auto alvo = std::ranges::find(l, modo, &Estilo::id);
        // An unknown mode or a rule the style does not take declines the change: the page receives
        // false instead of an error, and no event goes out.
        if (alvo == l.end() || !aprender_regra_no_estilo(*alvo, regra)) return false;
        lista = l;
        return true;
      },
      [&](const ListaDeEstilos& l) { return gravar_agora(pasta_de_dados, l); });
  if (!salvo) return std::unexpected(std::move(salvo.error()));
  if (!*salvo) return json::Valor(false);
  // Sent only for a stored rule, with the list as it stood in that commit.
  if (emitir) emitir("vozelo:estilos", como_valor(lista));
  lib::escrever_no_diario(
      fmt::format("[aprendizado] guardei em {}: {}", lib::texto_de_fora(modo), lib::texto_de_fora(regra)));
  return json::Valor(true);
}

}  // namespace vozelo::estilos
