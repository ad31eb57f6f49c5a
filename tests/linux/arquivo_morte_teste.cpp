// A process killed at any moment while rewriting a file leaves either the old or the new content.
#include <gtest/gtest.h>

#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "apoio/pasta_temporaria.hpp"
#include "base/arquivo.hpp"

namespace vozelo::base {
namespace {

TEST(ArquivoMorte, ProcessoMortoNoMeioDaEscritaDeixaUmConteudoInteiro) {
  teste::PastaTemporaria pasta;
  const auto alvo = pasta / "historico.json";
  const std::string a(300'000, 'a'), b(100'000, 'b');
  ASSERT_TRUE(escrever_atomico(alvo, a));
  std::mt19937 sorte(12345);
  for (int rodada = 0; rodada < 40; ++rodada) {
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
      for (int i = 0;; ++i) (void)escrever_atomico(alvo, i % 2 ? a : b);
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(sorte));
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    const std::string lido = ler_arquivo(alvo).value();
    ASSERT_TRUE(lido == a || lido == b) << "rodada " << rodada << ": " << lido.size() << " bytes";
  }
}

}  // namespace
}  // namespace vozelo::base
