// What the personal data stores (dictionary, styles, text shortcuts, automatic-mode map, statistics) have in
// common: the required-key check of their records, and the whole-file read and write of a data file with its
// backup copy. Any thread; the file functions block on the disk.
//
// In memory each store is a `base::Arquivado<T>` member of `AppState` (the `Guarda...` of the store's
// commands header): the value behind its lock plus the file's commit mutex. Whoever writes the file and then
// installs the same value in memory holds the commit mutex around "write, then install" (the store's
// `confirmar`), so the file and the memory always end with the same value. It is taken before the member's
// lock, never while holding it; both are ranked (`base::ordem`).
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "lib/declaracao_de_loja.hpp"
#include "lib/eventos.hpp"

namespace vozelo::lib {

// Checks that a record given as an object holds every key of `chaves`, or, given as an array, at least
// `minimo_em_lista` values; other shapes are left to the record reader. Failure: a Portuguese text.
std::expected<void, std::string> exigir_chaves(const base::json::Valor& valor,
                                               std::initializer_list<std::string_view> chaves,
                                               std::size_t minimo_em_lista);

// Creates the data folder with its parents, writes `nome` in it whole and atomically, then copies it to the
// backup folder (whose failures are ignored). Failure: the text of the folder or the write, or the text of a
// held file (`motivo_da_retencao`: one that could neither be read nor set aside, or whose backup cannot be
// read), which is never written over.
std::expected<void, std::string> gravar_arquivo_de_dados(const std::filesystem::path& pasta_de_dados,
                                                         std::string_view nome, std::string_view conteudo);

// The text of a data file with its byte-order mark dropped, or nothing when it cannot be read or is not
// UTF-8 (an absent file included).
std::optional<std::string> ler_arquivo_de_dados(const std::filesystem::path& pasta_de_dados, std::string_view nome);

}  // namespace vozelo::lib
