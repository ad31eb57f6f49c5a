// The debug-build check of the order of the shared state's locks.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "nucleo/estado.hpp"
#include "historico/historico.hpp"
#include "lib/marcas.hpp"

namespace vozelo::nucleo {
namespace {

#ifdef NDEBUG
// With NDEBUG defined the tests below are compiled out, and this skip says why instead of leaving
// the suite silently empty.
TEST(OrdemDeTravas, SoNaDepuracao) { GTEST_SKIP() << "the check exists only in debug builds"; }
#else

// Nested locks have to climb in rank: places 1, config 2, styles 6, then statistics above them.
// Each inner call runs while the outer locks are still held.
TEST(OrdemDeTravas, EmOrdemCrescentePassa) {
  AppState e(std::filesystem::path("nenhuma"));
  const bool liberado = e.lugares_visitados.com([&](auto&) {
    return e.config.com([&](auto&) {
      return e.estilos.com([&](auto&) {
        e.janela_alvo.trocar(1);  // unranked: never checked
        return e.estatisticas.com([](auto&) { return true; });
      });
    });
  });
  EXPECT_TRUE(liberado);
  // Everything was released: the highest rank can be followed by the lowest again.
  e.estatisticas.trocar({});
  EXPECT_EQ(e.lugares_visitados.copia().size(), 0u);
}

// Each wrong order must end the process, so it runs in a child process that the death test starts.
// The "threadsafe" style runs the test binary again for that child instead of carrying on from a
// bare fork.
TEST(OrdemDeTravasMorte, ForaDeOrdemOuRepetidaEncerra) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Caso {
    const char* nome;
    // A plain function pointer is enough because the lambdas below capture nothing; each receives
    // the state it locks.
    void (*fazer)(AppState&);
    // Matched as a regular expression against what the dying child wrote to stderr.
    const char* mensagem;
  };
  const Caso casos[] = {
      {"dicionario depois de estilos ao contrario",
       [](AppState& e) { e.dicionario.com([&](auto&) { (void)e.estilos.copia(); }); },
       "pedi a trava de ordem 6 segurando a de ordem 7"},
      {"config dentro de config", [](AppState& e) { e.config.com([&](auto&) { (void)e.config.copia(); }); },
       "pedi a trava de ordem 2 segurando a de ordem 2"},
      {"lugares sob estatisticas e config",
       [](AppState& e) {
         // Both locks held outrank 1, and the message names config's 2, the outer one, not the
         // statistics taken last.
         e.config.com([&](auto&) { e.estatisticas.com([&](auto&) { (void)e.lugares_visitados.copia(); }); });
       },
       "pedi a trava de ordem 1 segurando a de ordem 2"},
      // The commit mutexes and the history's lock rank below every value's lock.
      {"gravacao da config segurando a config",
       [](AppState& e) { e.config.com([&](auto&) { std::lock_guard g(e.config.trava_de_gravacao()); }); },
       "pedi a trava de ordem -6 segurando a de ordem 2"},
      {"gravacao dos estilos segurando as marcas",
       [](AppState& e) {
         // Marks rank -1 and the styles' commit -4, so marks must be taken after a commit mutex,
         // never before it.
         std::lock_guard m(lib::trava_de_marcas());
         std::lock_guard g(e.estilos.trava_de_gravacao());
       },
       "pedi a trava de ordem -4 segurando a de ordem -1"},
      {"gravacao do dicionario dentro da sua",
       [](AppState& e) {
         // Equal ranks are refused too, since the order must rise strictly; the check has to end
         // the process rather than let the thread wait for a mutex it already holds.
         std::lock_guard a(e.dicionario.trava_de_gravacao());
         std::lock_guard b(e.dicionario.trava_de_gravacao());
       },
       "pedi a trava de ordem -3 segurando a de ordem -3"},
      {"historico segurando a config",
       [](AppState& e) { e.config.com([&](auto&) { std::lock_guard h(historico::trava_do_historico()); }); },
       "pedi a trava de ordem -7 segurando a de ordem 2"},
      {"historico segurando a gravacao da config",
       [](AppState& e) {
         // The history's -7 is the lowest rank in these cases, so even a commit mutex at -6 is too
         // late a point to ask for it.
         std::lock_guard g(e.config.trava_de_gravacao());
         std::lock_guard h(historico::trava_do_historico());
       },
       "pedi a trava de ordem -7 segurando a de ordem -6"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The state is built inside the statement, so it and its locks exist in the child alone and
    // the parent goes on to the next case.
    EXPECT_DEATH(
        {
          AppState e(std::filesystem::path("nenhuma"));
          c.fazer(e);
        },
        c.mensagem);
  }
}

// The stores' commit mutexes come before every value's lock; a save marks its change inside its commit.
TEST(OrdemDeTravas, GravacaoAntesDosValoresPassa) {
  AppState e(std::filesystem::path("nenhuma"));
  {
    // The ranks climb -7, -4, -1, then 2 for config and 6 for the styles replaced inside it.
    std::lock_guard historico(historico::trava_do_historico());
    std::lock_guard gravacao(e.estilos.trava_de_gravacao());
    std::lock_guard marcas(lib::trava_de_marcas());
    e.config.com([&](auto&) { e.estilos.trocar({}); });
  }
  // The block above released everything, so -6 may be taken again after 6; the styles can then be
  // read while this commit mutex is held.
  std::lock_guard gravacao(e.config.trava_de_gravacao());
  EXPECT_EQ(e.estilos.copia().size(), 0u);
}

#endif

}  // namespace
}  // namespace vozelo::nucleo
