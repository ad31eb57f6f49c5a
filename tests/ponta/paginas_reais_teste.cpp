// The real program's pages in their real windows: the test build `vozelo-sondado` loads a probe script into
// every page, which acts on the page as a user would and asks the test, through the "sonda" call, for what
// only the test can do (a dictation held on the real hotkey, a code the stand-in e-mailed, a picture of the
// window). Each scenario is a script in sondas/ after sondas/comum.js.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cena.hpp"
#include "programa_sondado.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using namespace teste;

class PaginasReais : public CenaDePonta {
 protected:
  // Starts the probed program with comum.js + the scenario's script.
  void iniciar_com(const std::string& cenario) {
    const std::filesystem::path sondas = VOZELO_SONDAS;
    const auto script = pasta_ / "sonda.js";
    pasta_.escrever(script, ler(sondas / "comum.js") + "\n" + ler(sondas / cenario));
    sondado_ = std::make_unique<ProgramaSondado>(VOZELO_PROGRAMA_SONDADO, script);
    ASSERT_TRUE(sondado_->iniciou());
  }
  void TearDown() override {
    sondado_.reset();
    CenaDePonta::TearDown();
  }

  std::unique_ptr<ProgramaSondado> sondado_;
};

class PainelDoAdmin : public PaginasReais {
 protected:
  void preparar_dados() override { entrar(std::string(ServidorDeTeste::kEmailAdmin), "senha-do-admin", true); }
};

TEST_F(PainelDoAdmin, AEntradaApareceEAAbaMostraAsFigurasDoServidor) {
  iniciar_com("admin.js");
  auto inicio = sondado_->esperar("inicio");
  ASSERT_TRUE(inicio);
  sondado_->responder(inicio->id, R"({"admin":true})");
  auto figuras = sondado_->esperar("figuras");
  ASSERT_TRUE(figuras);
  // The "Agora" cards start with the sample's 1,284 accounts, written the Brazilian way.
  const base::json::Valor* cartoes = figuras->args.membro("cartoes");
  ASSERT_TRUE(cartoes && cartoes->lista() && !cartoes->lista()->empty()) << base::json::compacto(figuras->args);
  EXPECT_EQ(*cartoes->lista()->front().texto(), "1.284");
  sondado_->responder(figuras->id);
  auto fim = sondado_->esperar("fim");
  ASSERT_TRUE(fim);
  sondado_->responder(fim->id);
  EXPECT_FALSE(servidor_->pedidos_a("POST", "/rest/v1/rpc/admin_resumo").empty());
  EXPECT_EQ(sondado_->fotos().size(), 1u);
}

TEST_F(PaginasReais, OutraContaNaoVeAEntradaDoPainel) {
  iniciar_com("admin.js");
  auto inicio = sondado_->esperar("inicio");
  ASSERT_TRUE(inicio);
  sondado_->responder(inicio->id, R"({"admin":false})");
  auto fim = sondado_->esperar("fim");
  ASSERT_TRUE(fim);
  sondado_->responder(fim->id);
  EXPECT_TRUE(servidor_->pedidos_a("POST", "/rest/v1/rpc/admin_resumo").empty());
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

using namespace teste;

TEST_F(PaginasReais, NotaSalvaNoPainelChegaAoNotepad) {
  iniciar_com("notepad.js");
  auto aberto = sondado_->esperar("aberto");
  ASSERT_TRUE(aberto);
  EXPECT_EQ(aberto->rotulo, "main");
  auto pronto = sondado_->esperar("pronto");
  ASSERT_TRUE(pronto);
  EXPECT_EQ(pronto->rotulo, "notepad");
  sondado_->responder(pronto->id);
  sondado_->responder(aberto->id);
  // Both pages end their parts; in whatever order they come.
  bool viu = false, fim_do_painel = false;
  while (!(viu && fim_do_painel)) {
    auto c = sondado_->proxima();
    ASSERT_TRUE(c) << "viu=" << viu << " fim=" << fim_do_painel;
    ASSERT_NE(c->passo, "falhou") << c->rotulo << ": " << *c->texto("erro");
    if (c->passo == "viu") {
      EXPECT_EQ(c->rotulo, "notepad");
      EXPECT_EQ(*c->texto("titulo"), "Lista do mercado");
      viu = true;
    } else if (c->passo == "fim" && c->rotulo == "main") {
      fim_do_painel = true;
    }
    sondado_->responder(c->id);
  }
  EXPECT_NE(ler(dados_ / "notas.json").find("Lista do mercado"), std::string::npos);
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

using namespace teste;

TEST_F(PaginasReais, BarraMostraAsFasesDeUmDitadoDeVerdade) {
  servidor_->definir_transcricoes({kTranscricao});
  // A reply that takes a moment, so the transcribing phase lasts long enough to be seen.
  RespostaProgramada lenta;
  lenta.status = 0;
  lenta.atraso = 1500ms;
  servidor_->programar("POST", "/functions/v1/transcrever", lenta, 1);
  iniciar_com("barra.js");
  auto pronta = sondado_->esperar("pronta");
  ASSERT_TRUE(pronta);
  EXPECT_EQ(pronta->rotulo, "barra");
  esperar_programa_pronto();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  xdotool("windowactivate --sync " + alvo.id());
  sondado_->responder(pronta->id);
  ditar();
  auto fases = sondado_->esperar("fases");
  ASSERT_TRUE(fases);
  EXPECT_EQ(base::json::compacto(*fases->args.membro("vistas")), R"(["gravando","transcrevendo","pronto"])");
  EXPECT_TRUE(fases->texto("rotulo")->starts_with("7 palavras coladas")) << *fases->texto("rotulo");
  sondado_->responder(fases->id);
  ASSERT_TRUE(sondado_->esperar("fim"));
  EXPECT_TRUE(aguardar_ate([&] { return alvo.texto() == kLimpo; })) << alvo.texto() << "\n" << log();
  EXPECT_EQ(sondado_->fotos().size(), 3u);
}

}  // namespace
}  // namespace vozelo
