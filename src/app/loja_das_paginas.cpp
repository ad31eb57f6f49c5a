/*
 * Reads the pages' store into a JSON object and writes it back whole, as the two halves of `usar`,
 * which holds the lock across both. `ler` reports whether the old content was understood, and
 * `gravar` uses that answer to move an unreadable file aside before replacing it.
 */
#include "app/loja_das_paginas.hpp"

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/tempo.hpp"
#include "lib/diario.hpp"
#include "lib/loja.hpp"
#include "lib/resguardo.hpp"

namespace vozelo::app {

namespace json = base::json;

// Valid JSON that is not an object, such as `[1, 2]`, counts as unreadable too.
std::optional<json::Objeto> ler_loja_das_paginas(const std::filesystem::path& pasta) {
  const auto texto = lib::ler_arquivo_de_dados(pasta, kArquivoDaLoja);
  if (!texto) return std::nullopt;
  auto lido = json::ler(*texto);
  if (!lido || !lido->objeto()) return std::nullopt;
  return std::move(*lido->objeto());
}

lib::DeclaracaoDeLoja declaracao_da_loja_das_paginas() {
  return {kArquivoDaLoja, lib::julgar_com(&ler_loja_das_paginas)};
}

bool LojaDasPaginas::ler(const std::filesystem::path& pasta, json::Objeto& loja) {
  if (auto lida = ler_loja_das_paginas(pasta)) {
    loja = std::move(*lida);
    return true;
  }
  // A missing file answers true with `loja` left as it came, so a first write has nothing to set
  // aside; false means a file is there but did not read.
  return !base::existe(pasta / kArquivoDaLoja);
}

std::expected<void, std::string> LojaDasPaginas::gravar(const std::filesystem::path& pasta, bool le, json::Objeto loja) {
  // What the pages kept there is not written over unseen: a file that does not read goes aside first.
  if (!le) {
    const auto aparte = lib::por_de_lado_ou_reter(pasta, kArquivoDaLoja, "nao lia", base::agora_em_segundos());
    if (!aparte) return std::unexpected(aparte.error());
    lib::escrever_no_diario(fmt::format("[loja] {} nao lia; guardei como {}", kArquivoDaLoja, *aparte));
  }
  return lib::gravar_arquivo_de_dados(pasta, kArquivoDaLoja, json::bonito(json::Valor(std::move(loja))));
}

}  // namespace vozelo::app
