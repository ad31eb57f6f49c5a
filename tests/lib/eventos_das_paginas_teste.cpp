// The event table the pages are typed from holds exactly the events the native side emits. A name the table
// lacks does not compile (the emitters take a `lib::paginas::Evento`; ctest eventos_fora_da_tabela); what is
// left to read the sources for is the other side: each line of the table is handed to an emitter somewhere
// (`emitir(..., "NOME", ...)`, `emitir_valor(...)` or a `kEvento...` constant), so no page listens for an
// event nothing sends. The names found are also checked against the table, as the scan's own proof.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "lib/eventos_das_paginas.hpp"

namespace vozelo::lib {
namespace {

std::set<std::string> nomes_emitidos(const std::string& texto) {
  static const std::regex emitido(R"re((?:emitir(?:_valor)?\s*\([^;"]*?|kEvento\w*\s*=\s*)"([^"]+)")re");
  std::set<std::string> nomes;
  for (auto it = std::sregex_iterator(texto.begin(), texto.end(), emitido); it != std::sregex_iterator(); ++it)
    nomes.insert((*it)[1].str());
  return nomes;
}

TEST(EventosDasPaginas, AchaOsNomesEmitidosDeCadaForma) {
  EXPECT_EQ(nomes_emitidos(R"(emitir(app, "vozelo:a", x); d_.emitir("vozelo:b",
      base::json::Valor()); lib::emitir_valor(destino, "c", v); inline constexpr std::string_view kEventoD = "d";
      escrever("nao"); emitir(kEventoD, v);)"),
            (std::set<std::string>{"vozelo:a", "vozelo:b", "c", "d"}));
}

TEST(EventosDasPaginas, CadaEventoEmitidoEstaNaTabela) {
  const char* raiz = std::getenv("VOZELO_FONTES");
  ASSERT_NE(raiz, nullptr);
  std::set<std::string> tabela;
  for (const auto& e : paginas::kEventos) EXPECT_TRUE(tabela.emplace(e.nome).second) << "repetido: " << e.nome;
  std::set<std::string> emitidos;
  for (const auto& f : std::filesystem::recursive_directory_iterator(std::filesystem::path(raiz) / "src")) {
    const auto ext = f.path().extension();
    if (ext != ".cpp" && ext != ".hpp") continue;
    std::ifstream in(f.path());
    std::stringstream texto;
    texto << in.rdbuf();
    for (const auto& n : nomes_emitidos(texto.str())) {
      emitidos.insert(n);
      EXPECT_TRUE(tabela.contains(n)) << n << " em " << f.path();
    }
  }
  // Each line of the table is emitted somewhere.
  for (const auto& n : tabela) EXPECT_TRUE(emitidos.contains(n)) << "ninguém emite " << n;
}

}  // namespace
}  // namespace vozelo::lib
