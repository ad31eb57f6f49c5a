// The mode-switch hotkey's settings change, over the dictation's world of doubles.
#include <gtest/gtest.h>

#include "apoio/mundo_do_ditado.hpp"
#include "hotkey/combinacao.hpp"
#include "lib/config.hpp"
#include "nucleo/aplicar_config.hpp"

namespace vozelo::nucleo {
namespace {

using teste::MundoDoDitado;

// Runs the function with stderr diverted and returns what it wrote there. Googletest allows one
// stderr capture at a time, so calls must not nest.
std::string capturar(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// The hotkey goes to the next style in list order, wraps at the end and passes over "cru". From
// "legenda" the next entry is "cru", so it lands on "prompt"; with just "prompt" and "cru" there
// is nowhere to go, and nothing is logged or announced.
TEST(TrocaDeModo, CicloSemCru) {
  struct Caso {
    std::vector<std::string> estilos;
    std::string modo;
    std::string esperado;  // empty: nothing happens
  };
  const std::vector<std::string> cinco{"prompt", "whatsapp", "email", "legenda", "cru"};
  const std::vector<Caso> casos{{cinco, "legenda", "prompt"},
                                {cinco, "cru", "prompt"},
                                {cinco, "prompt", "whatsapp"},
                                {{"prompt", "cru"}, "prompt", ""},
                                {{"prompt", "sem-nome"}, "prompt", "sem-nome"}};
  for (const auto& c : casos) {
    MundoDoDitado w;
    std::vector<estilos::Estilo> lista;
    // "sem-nome" gets an empty name, to show that a style without one still takes its turn in the
    // cycle.
    for (const auto& id : c.estilos) lista.push_back({id, id == "sem-nome" ? "" : "Nome " + id, "", true, "", {}});
    lista.back().nome = lista.back().id == "sem-nome" ? "" : lista.back().nome;
    w.e.estilos.trocar(lista);
    w.e.config.com([&](lib::Config& k) { k.modo = c.modo; });
    const std::string log = capturar([&] { trocar_modo_por_atalho(w.m.app); });
    if (c.esperado.empty()) {
      EXPECT_EQ(log, "");
      EXPECT_TRUE(w.eventos("vozelo:modo-trocado").empty());
      continue;
    }
    EXPECT_EQ(w.e.config.copia().modo, c.esperado);
    // Read back from disk, which proves that the switch was saved and not just changed in memory.
    EXPECT_EQ(lib::carregar_config(w.m.pasta, hotkey::validar_atalho).modo, c.esperado);
    ASSERT_EQ(w.eventos("vozelo:modo-trocado").size(), 1u);
    EXPECT_NE(log.find("[modo] atalho passou pro modo "), std::string::npos);
  }
}

}  // namespace
}  // namespace vozelo::nucleo
