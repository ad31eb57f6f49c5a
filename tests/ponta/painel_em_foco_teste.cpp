// A dictation whose text is ready while the program's own panel is in front, in the real window: outside any
// text field nothing is typed, the history keeps the text marked as not pasted and the pages are told so;
// with the focus in one of the panel's text fields the text lands there, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cena.hpp"
#include "historico/historico.hpp"
#include "programa_sondado.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using namespace teste;

class PainelEmFoco : public CenaDePonta {
 protected:
  void TearDown() override {
    sondado_.reset();
    CenaDePonta::TearDown();
  }
  std::size_t fins() const {
    const std::string diario = log();
    std::size_t n = 0;
    for (auto p = diario.find("[ditado] fim:"); p != std::string::npos; p = diario.find("[ditado] fim:", p + 1)) ++n;
    return n;
  }
  std::unique_ptr<ProgramaSondado> sondado_;
};

TEST_F(PainelEmFoco, ForaDeUmCampoNadaETecladoENumCampoOTextoChegaUmaVez) {
  servidor_->definir_transcricoes({kTranscricao, kTranscricao});
  const std::filesystem::path sondas = VOZELO_SONDAS;
  pasta_.escrever(pasta_ / "sonda.js", ler(sondas / "comum.js") + "\n" + ler(sondas / "painel_em_foco.js"));
  sondado_ = std::make_unique<ProgramaSondado>(VOZELO_PROGRAMA_SONDADO, pasta_ / "sonda.js");
  ASSERT_TRUE(sondado_->iniciou());
  esperar_programa_pronto();

  auto focar = sondado_->esperar("focar");
  ASSERT_TRUE(focar);
  xdotool("search --sync --onlyvisible --name '^Vozelo$' windowactivate --sync");
  sondado_->responder(focar->id);

  auto sem_campo = sondado_->esperar("sem_campo");
  ASSERT_TRUE(sem_campo);
  ditar();
  ASSERT_TRUE(aguardar_ate([&] { return fins() == 1; }, 30s)) << log();
  sondado_->responder(sem_campo->id);
  auto viu = sondado_->esperar("viu_sem_campo");
  ASSERT_TRUE(viu) << log();
  EXPECT_EQ(*viu->texto("marca"), "Não colado: nada estava em foco");
  EXPECT_EQ(*viu->texto("texto"), kLimpo);
  EXPECT_EQ(*viu->texto("busca"), "");
  EXPECT_EQ(base::json::compacto(*viu->args.membro("concluidos")),
            R"([{"fora_do_app":false,"palavras":7,"colado":false}])");
  EXPECT_NE(log().find("[colagem] nada em foco pode receber o texto (janela sem campo)"), std::string::npos) << log();
  EXPECT_NE(log().find("colou=false"), std::string::npos) << log();
  auto historico = historico::carregar_historico(dados_);
  ASSERT_EQ(historico.size(), 1u);
  EXPECT_EQ(historico[0].texto, kLimpo);
  EXPECT_EQ(historico[0].colado, false);
  sondado_->responder(viu->id);

  auto no_campo = sondado_->esperar("no_campo");
  ASSERT_TRUE(no_campo);
  ditar();
  sondado_->responder(no_campo->id);
  auto viu_no_campo = sondado_->esperar("viu_no_campo");
  ASSERT_TRUE(viu_no_campo) << log();
  EXPECT_EQ(*viu_no_campo->texto("busca"), kLimpo);
  EXPECT_EQ(base::json::compacto(*viu_no_campo->args.membro("concluidos")),
            R"([{"fora_do_app":false,"palavras":7,"colado":true}])");
  historico = historico::carregar_historico(dados_);
  ASSERT_EQ(historico.size(), 2u);
  EXPECT_EQ(historico[0].colado, std::nullopt);
  EXPECT_EQ(historico[1].colado, false);
  sondado_->responder(viu_no_campo->id);
  ASSERT_TRUE(sondado_->esperar("fim"));
}

}  // namespace
}  // namespace vozelo
