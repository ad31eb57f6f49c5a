// Writing styles: the record, the five built-in styles with their texts, the merge of a stored list with
// them (which also replaces retired built-in texts), the restore, the new key made from a name, and the
// file "estilos.json" (reader that never fails, writer with backup copy and synchronisation mark).
// Pure functions except `carregar_estilos` / `gravar_estilos`, which block on the disk; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/registro.hpp"
#include "lib/loja.hpp"

namespace vozelo::estilos {

struct Estilo {
  std::string id;
  std::string nome;
  std::string instrucao;
  bool embutido = false;
  std::string quando;
  std::vector<std::string> aprendidos;
  bool operator==(const Estilo&) const = default;
};

using ListaDeEstilos = std::vector<Estilo>;

ListaDeEstilos estilos_padrao();

// The list unchanged, each missing built-in style appended in built-in order, and retired built-in texts
// of built-in styles replaced by the current ones.
ListaDeEstilos mesclar_estilos_padrao(ListaDeEstilos lista);

// "estilos.json" as its list reads, or nothing when it is absent or does not read.
std::optional<ListaDeEstilos> ler_arquivo_de_estilos(const std::filesystem::path& pasta_de_dados);

// The store of "estilos.json", judged by that reading (kept in `lido` when given); synced with the account.
lib::DeclaracaoDeLoja declaracao_dos_estilos(std::optional<ListaDeEstilos>* lido = nullptr);

// "estilos.json" read and merged; the five built-in styles when it is absent or unreadable. Never fails.
ListaDeEstilos carregar_estilos(const std::filesystem::path& pasta_de_dados);

// Writes "estilos.json", its backup copy and the "estilos" mark at `agora` (Unix seconds). Failure: the
// system's text; then neither the copy nor the mark is made.
std::expected<void, std::string> gravar_estilos(const std::filesystem::path& pasta_de_dados,
                                                const ListaDeEstilos& lista, std::uint64_t agora);

// Built-in styles of the list put back to their built-in texts, keeping their learned rules.
ListaDeEstilos repor_estilos_embutidos(const ListaDeEstilos& lista);

// A key made from the name is at most this long (before a "-N" that makes it new): it names the style in
// files, events and the account, where a whole pasted paragraph has no use.
inline constexpr std::size_t kMaiorIdDeEstilo = 64;

// A key made from the name (its first `kMaiorIdDeEstilo` bytes) that no style of the list has.
std::string gerar_id_de_estilo(std::string_view nome, const ListaDeEstilos& lista);

// The first style of the list whose id equals `id` byte for byte, or null.
const Estilo* estilo_por_id(const ListaDeEstilos& lista, std::string_view id);

}  // namespace vozelo::estilos

template <>
struct vozelo::base::json::Descricao<vozelo::estilos::Estilo> {
  using E = vozelo::estilos::Estilo;
  static constexpr bool aceita_lista = true;
  static constexpr auto campos =
      std::tuple{campo("id", &E::id),         campo("nome", &E::nome),     campo("instrucao", &E::instrucao),
                 campo("embutido", &E::embutido), campo("quando", &E::quando), campo("aprendidos", &E::aprendidos)};
};

// `id`, `nome` and `instrucao` are required (the first three values of the array form).
template <>
struct vozelo::base::json::Conversor<vozelo::estilos::Estilo> {
  static std::expected<vozelo::estilos::Estilo, std::string> ler(const Valor& v) {
    if (auto ok = vozelo::lib::exigir_chaves(v, {"id", "nome", "instrucao"}, 3); !ok)
      return std::unexpected(std::move(ok.error()));
    return ler_registro<vozelo::estilos::Estilo>(v);
  }
  static Valor escrever(const vozelo::estilos::Estilo& e) { return para_valor(e); }
};
