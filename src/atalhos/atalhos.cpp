/*
 * Loads and saves the shortcut list and turns it into the prepared lookup that the expansion runs
 * on. The list overload of `expandir_atalhos` builds that lookup on each call, while `atalhos_de`
 * goes through the cache; both use `preparar_atalhos`, so the same shortcuts apply either way.
 */
#include "atalhos/atalhos.hpp"

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "lib/marcas.hpp"
#include "texto/substituir_palavra.hpp"

namespace vozelo::atalhos {
namespace {

namespace json = base::json;
constexpr std::string_view kArquivo = "atalhos.json";

}  // namespace

// A file that gives no text and one that does not parse end in the same empty result, so the
// caller cannot tell them apart.
std::optional<ListaDeAtalhos> carregar_atalhos(const std::filesystem::path& pasta_de_dados) {
  const auto texto = lib::ler_arquivo_de_dados(pasta_de_dados, kArquivo);
  if (!texto) return std::nullopt;
  auto lista = json::ler_de_texto<ListaDeAtalhos>(*texto);
  if (!lista) return std::nullopt;
  return std::move(*lista);
}

std::expected<void, std::string> gravar_atalhos(const std::filesystem::path& pasta_de_dados,
                                                const ListaDeAtalhos& lista, std::uint64_t agora) {
  if (auto gravado = lib::gravar_arquivo_de_dados(pasta_de_dados, kArquivo, json::texto_bonito(lista));
      !gravado)
    return gravado;
  // Marked after the write succeeded, so a failed save does not announce a change.
  lib::marcar_mudanca(pasta_de_dados, "atalhos", agora);
  return {};
}

ListaDeAtalhos atalhos_padrao() {
  return {
      {"minha assinatura", "Seu Nome\nhttps://www.seusite.com.br", false},
      {"meu pix", "Chave Pix: escreva a sua aqui", false},
  };
}

ListaDeAtalhos carregar_atalhos_na_partida(const std::filesystem::path& pasta_de_dados) {
  // A list that was read is kept even when empty, so the defaults do not return after every
  // shortcut is deleted.
  if (auto lista = carregar_atalhos(pasta_de_dados)) return std::move(*lista);
  return atalhos_padrao();
}

texto::Substituicoes preparar_atalhos(const ListaDeAtalhos& lista) {
  std::vector<texto::Par> pares;
  // The trigger is measured trimmed but passed on as written: "ab " counts 2 and is dropped, " pix
  // " counts 3 and is kept.
  for (const Atalho& a : lista)
    if (a.ligado && base::contar_pontos(base::aparar(a.gatilho)) >= kMinimoDoGatilho) pares.push_back({a.gatilho, a.texto});
  return texto::Substituicoes(std::move(pares));
}

std::string expandir_atalhos(std::string_view texto, const texto::Substituicoes& atalhos) {
  return atalhos.aplicar(texto, kLimiteDaExpansao);
}

std::string expandir_atalhos(std::string_view texto, const ListaDeAtalhos& lista) {
  return expandir_atalhos(texto, preparar_atalhos(lista));
}

std::shared_ptr<const texto::Substituicoes> atalhos_de(const base::Protegido<ListaDeAtalhos>& atalhos,
                                                       AtalhosProntos& prontos) {
  return prontos.de(atalhos, preparar_atalhos);
}

lib::DeclaracaoDeLoja declaracao_dos_atalhos(std::optional<ListaDeAtalhos>* lido) {
  return {.nome_do_arquivo = kArquivo,
          .julgar = lib::julgar_com(&carregar_atalhos, lido),
          .sincronia = lib::SincroniaDaLoja{"atalhos", &lib::conferir_como<ListaDeAtalhos>}};
}

}  // namespace vozelo::atalhos
