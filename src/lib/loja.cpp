/*
 * Checks the outline of a stored record and moves whole data files between disk and memory as
 * text. A save goes through the folder, the held-file check, the atomic write and the backup copy,
 * stopping at the first of the first three that fails.
 */
#include "lib/loja.hpp"

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/utf8.hpp"
#include "lib/resguardo.hpp"

namespace vozelo::lib {

std::expected<void, std::string> exigir_chaves(const base::json::Valor& valor,
                                               std::initializer_list<std::string_view> chaves,
                                               std::size_t minimo_em_lista) {
  if (const auto* o = valor.objeto()) {
    for (std::string_view chave : chaves)
      if (!valor.membro(chave)) return std::unexpected(fmt::format("falta o campo `{}`", chave));
    (void)o;
  } else if (const auto* l = valor.lista()) {
    // A minimum, not an exact length: with 3, a list of 2 is refused and one of 4 passes.
    if (l->size() < minimo_em_lista)
      return std::unexpected(
          fmt::format("lista curta demais: {} itens, esperava pelo menos {}", l->size(), minimo_em_lista));
  }
  return {};
}

std::expected<void, std::string> gravar_arquivo_de_dados(const std::filesystem::path& pasta_de_dados,
                                                         std::string_view nome, std::string_view conteudo) {
  if (auto criada = base::criar_pasta(pasta_de_dados); !criada) return criada;
  // Must come before the write, which would replace the very bytes being held.
  if (auto retido = motivo_da_retencao(pasta_de_dados / nome)) return std::unexpected(std::move(*retido));
  if (auto escrito = base::escrever_atomico(pasta_de_dados / nome, conteudo); !escrito) return escrito;
  // Follows the write because the copy reads the file back from disk.
  lib::copiar_para_resguardo(pasta_de_dados, nome);
  return {};
}

std::optional<std::string> ler_arquivo_de_dados(const std::filesystem::path& pasta_de_dados, std::string_view nome) {
  auto conteudo = base::ler_arquivo(pasta_de_dados / nome);
  if (!conteudo) return std::nullopt;
  // The length of the mark: 3 for a UTF-8 one, 0 without.
  const std::size_t bom = conteudo->size() - base::sem_bom(*conteudo).size();
  if (!base::utf8_valido(std::string_view(*conteudo).substr(bom))) return std::nullopt;
  conteudo->erase(0, bom);
  return std::move(*conteudo);
}

}  // namespace vozelo::lib
