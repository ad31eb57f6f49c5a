// Text shortcuts: a trigger phrase dictated and replaced by a longer text. The record, the file
// "atalhos.json" (reader; writer with backup copy and the "atalhos" mark), the two switched-off defaults held
// in memory only, and the expansion applied to a dictation's text after the dictionary corrections.
// `expandir_atalhos` is pure (the caller holds the `atalhos` lock or owns the list); the file functions block
// on the disk. Any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/derivado.hpp"
#include "base/registro.hpp"
#include "lib/loja.hpp"
#include "texto/substituir_palavra.hpp"

namespace vozelo::atalhos {

struct Atalho {
  std::string gatilho;
  std::string texto;
  bool ligado = true;
  bool operator==(const Atalho&) const = default;
};

using ListaDeAtalhos = std::vector<Atalho>;

inline constexpr std::size_t kMinimoDoGatilho = 3;
// Far above any dictation: a shortcut whose expansion would make the text longer is skipped, so a crafted
// list (each shortcut inserting the next one's trigger many times) cannot exhaust memory.
inline constexpr std::size_t kLimiteDaExpansao = 1024 * 1024;

std::optional<ListaDeAtalhos> carregar_atalhos(const std::filesystem::path& pasta_de_dados);

// The store of "atalhos.json", judged by that reading (kept in `lido` when given); synced with the account.
lib::DeclaracaoDeLoja declaracao_dos_atalhos(std::optional<ListaDeAtalhos>* lido = nullptr);
std::expected<void, std::string> gravar_atalhos(const std::filesystem::path& pasta_de_dados,
                                                const ListaDeAtalhos& lista, std::uint64_t agora);
ListaDeAtalhos atalhos_padrao();

// The list of this run for the setup step: the file's, or the defaults (not written).
ListaDeAtalhos carregar_atalhos_na_partida(const std::filesystem::path& pasta_de_dados);

std::string expandir_atalhos(std::string_view texto, const ListaDeAtalhos& lista);
// The expansion as one lookup of the shortcuts that apply (switched on, a trigger of 3 characters or more).
texto::Substituicoes preparar_atalhos(const ListaDeAtalhos& lista);
std::string expandir_atalhos(std::string_view texto, const texto::Substituicoes& atalhos);

// The lookup of the list in memory, built once per saved list (see base/derivado.hpp).
using AtalhosProntos = base::Derivado<ListaDeAtalhos, texto::Substituicoes>;
std::shared_ptr<const texto::Substituicoes> atalhos_de(const base::Protegido<ListaDeAtalhos>& atalhos,
                                                       AtalhosProntos& prontos);

}  // namespace vozelo::atalhos

template <>
struct vozelo::base::json::Descricao<vozelo::atalhos::Atalho> {
  using A = vozelo::atalhos::Atalho;
  static constexpr bool aceita_lista = true;
  static constexpr auto campos =
      std::tuple{campo("gatilho", &A::gatilho), campo("texto", &A::texto), campo("ligado", &A::ligado)};
};

// `gatilho` and `texto` are required (an array of two or three values).
template <>
struct vozelo::base::json::Conversor<vozelo::atalhos::Atalho> {
  static std::expected<vozelo::atalhos::Atalho, std::string> ler(const Valor& v) {
    if (auto ok = vozelo::lib::exigir_chaves(v, {"gatilho", "texto"}, 2); !ok)
      return std::unexpected(std::move(ok.error()));
    return ler_registro<vozelo::atalhos::Atalho>(v);
  }
  static Valor escrever(const vozelo::atalhos::Atalho& a) { return para_valor(a); }
};
