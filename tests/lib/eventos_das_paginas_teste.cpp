// The event table the pages are typed from holds every event the native side emits: the sources are read for
// each name handed to an emitter (`emitir(..., "NOME", ...)`, `emitir_valor(...)` or a `kEvento...` constant)
// and each must be a line of the table, so a new or misspelt name fails here, not in a page that never hears
// it.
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
