// The user's dictionary, "dicionario.json": terms sent as vocabulary, corrections applied to every
// transcript and the choice of vocabulary packs. Reader, writer (backup copy and the "dicionario" mark), the
// seed terms from the settings' vocabulary, and the start-up load that seeds a new dictionary without ever
// writing over a file it could not read. Functions block on the disk; any thread.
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

namespace vozelo::dicionario {

struct Correcao {
  std::string de;
  std::string para;
  bool operator==(const Correcao&) const = default;
};

struct Dicionario {
  std::vector<std::string> termos;
  std::vector<Correcao> correcoes;
  std::optional<std::vector<std::string>> pacotes;  // none: the default packs
  bool operator==(const Dicionario&) const = default;
};

// "dicionario.json" of the folder, or nothing when it is absent, unreadable or not a valid record.
std::optional<Dicionario> carregar_dicionario(const std::filesystem::path& pasta);

// The store of "dicionario.json", judged by that reading (kept in `lido` when given); synced with the account.
lib::DeclaracaoDeLoja declaracao_do_dicionario(std::optional<Dicionario>* lido = nullptr);

// Writes "dicionario.json", its backup copy and the "dicionario" mark at `agora`. Failure: the system's text
// (then neither the copy nor the mark is made).
std::expected<void, std::string> gravar_dicionario(const std::filesystem::path& pasta, const Dicionario& d,
                                                   std::uint64_t agora);

// The settings text `vocabulario` split at ",", each piece trimmed, empty pieces dropped.
std::vector<std::string> termos_do_vocabulario(std::string_view vocabulario);

// The dictionary of this run, for the setup step (main thread, before any command). A readable file is used
// as it is. An absent one is replaced by its good backup copy when the backup folder holds one, else by a
// seed (terms from `vocabulario`, no corrections, default packs) written with its backup copy but without
// a change mark, so the first synchronisation does not upload the starter terms over the account's. A file
// that exists but does not read is first renamed aside ("dicionario.json.danificado-SECONDS"); when that
// fails nothing is written at all and the seed lives in memory only. Failures are logged, never fatal.
Dicionario carregar_dicionario_na_partida(const std::filesystem::path& pasta, std::string_view vocabulario,
                                          std::uint64_t agora);
// The same over the file's reading the caller has made already (`lido`: what `carregar_dicionario` gave).
Dicionario carregar_dicionario_na_partida(const std::filesystem::path& pasta, std::optional<Dicionario> lido,
                                          std::string_view vocabulario, std::uint64_t agora);

}  // namespace vozelo::dicionario

template <>
struct vozelo::base::json::Descricao<vozelo::dicionario::Correcao> {
  using C = vozelo::dicionario::Correcao;
  static constexpr auto campos = std::tuple{campo("de", &C::de), campo("para", &C::para)};
};

template <>
struct vozelo::base::json::Conversor<vozelo::dicionario::Correcao> {
  static std::expected<vozelo::dicionario::Correcao, std::string> ler(const Valor& v) {
    if (auto ok = vozelo::lib::exigir_chaves(v, {"de", "para"}, 2); !ok)
      return std::unexpected(std::move(ok.error()));
    return ler_registro<vozelo::dicionario::Correcao>(v);
  }
  static Valor escrever(const vozelo::dicionario::Correcao& c) { return para_valor(c); }
};

template <>
struct vozelo::base::json::Descricao<vozelo::dicionario::Dicionario> {
  using D = vozelo::dicionario::Dicionario;
  static constexpr bool aceita_lista = true;
  static constexpr auto campos =
      std::tuple{campo("termos", &D::termos), campo("correcoes", &D::correcoes), campo("pacotes", &D::pacotes)};
};
