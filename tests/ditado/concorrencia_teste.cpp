// Eight completions at once on threads of their own, each with a random backend delay, while a correction
// and a clearing rewrite the history: nothing lost, every text pasted once, the user's clipboard back.
// Meant for the ThreadSanitizer build as much as for the plain one.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

#include "ditado/comandos.hpp"
#include "ditado/conclusao.hpp"
#include "apoio/mundo_do_ditado.hpp"
#include "historico/historico.hpp"

namespace vozelo::ditado {
namespace {

TEST(Concorrencia, OitoConclusoesUmaCorrecaoEUmaLimpeza) {
  teste::MundoDoDitado w;
  w.area->por("original");
  ASSERT_TRUE(historico::salvar_historico(w.m.pasta, {{"velho", 1, 1, {}, {}}}));
  std::mutex trava_dos_colados;
  std::vector<std::string> colados;
  w.injetor->ao_colar_faca([&] {
    std::lock_guard t(trava_dos_colados);
    colados.push_back(w.area->texto().value_or(""));
  });
  std::mt19937 gerador(12345);
  std::vector<int> atrasos(8);
  for (auto& a : atrasos) a = static_cast<int>(gerador() % 15);
  w.responder = [&](const audio::PedidoDeTranscricao& p) {
    const int n = p.audio.bytes.back() - '0';
    std::this_thread::sleep_for(std::chrono::milliseconds(atrasos[static_cast<std::size_t>(n)]));
    return teste::MundoDoDitado::Resposta(audio::Resultado{fmt::format("texto {}", n), "", 2, std::nullopt, false});
  };
  std::optional<LinhasDoDitado> linhas;
  linhas.emplace();
  std::size_t limpos = 0;
  testing::internal::CaptureStderr();
  {
    for (int i = 0; i < 8; ++i)
      linhas->lancar([&, i] { concluir_ditado(w.m.app, {fmt::format("RIFF{}", i), 1.0f, false}, false, 0); });
    std::jthread correcao([&] { (void)corrigir_ditado(w.m.app, w.e, 0, "velho", "corrigido"); });
    std::jthread limpeza([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      ASSERT_TRUE(historico::alterar_historico(
          w.m.pasta, [&](historico::Lista& l) { limpos = l.size(); l.clear(); return true; }, 1));
    });
  }
  linhas.reset();  // joins the eight
  testing::internal::GetCapturedStderr();

  // Every entry is either still there or was taken by the clearing: none lost to an overlapping write.
  const auto h = historico::carregar_historico(w.m.pasta);
  EXPECT_EQ(h.size() + limpos, 9u);
  EXPECT_EQ(w.e.estatisticas.copia().ditados, 8u);
  std::multiset<std::string> esperados;
  for (int i = 0; i < 8; ++i) esperados.insert(fmt::format("texto {}", i));
  EXPECT_EQ(std::multiset<std::string>(colados.begin(), colados.end()), esperados);
  std::size_t terminais = 0;
  for (const auto& s : w.estados())
    if (s.find(R"("estado":"ocioso")") != std::string::npos || s.find(R"("estado":"erro")") != std::string::npos) ++terminais;
  EXPECT_EQ(terminais, 8u);
  w.m.tarefas.avancar(std::chrono::milliseconds(250));
  EXPECT_EQ(w.area->texto(), "original");
}

}  // namespace
}  // namespace vozelo::ditado
