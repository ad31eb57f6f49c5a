// What the benches of the notes share: a data folder of their own, and notes like an editor's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/chave_unica.hpp"
#include "notas/notas.hpp"

namespace vozelo::bancada {

// A folder of its own under the temporary folder (data folder "dados", backups beside it), removed at the end.
struct Pasta {
  std::filesystem::path raiz = std::filesystem::temp_directory_path() / ("vozelo-bench-" + base::chave_unica());
  std::filesystem::path dados = raiz / "dados";
  Pasta() { std::filesystem::create_directories(dados); }
  ~Pasta() {
    std::error_code ec;
    std::filesystem::remove_all(raiz, ec);
  }
};

// Notes like an editor's: a title, an HTML body of about 1.3 KB with accents, quotes and line breaks (10,000
// of them about 13 MB).
inline std::vector<notas::Nota> notas_de_exemplo(std::size_t n) {
  std::vector<notas::Nota> lista;
  lista.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::string corpo;
    for (int p = 0; p < 8; ++p)
      corpo += fmt::format("<p>Parágrafo {} da nota {}: reunião às três, \"orçamento\" revisado e a proposta "
                           "nova com o cliente de São Paulo.</p>\n<p><br></p>",
                           p, k);
    lista.push_back({fmt::format("nota-{:06}", k), fmt::format("Nota número {}", k), std::move(corpo), k % 7 == 0,
                     "2026-12-17T06:00:00.000Z", "2026-12-17T07:30:00.000Z"});
  }
  return lista;
}

}  // namespace vozelo::bancada
