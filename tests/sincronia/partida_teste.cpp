// The setup step's loads of the personal data, in the shell's order, on a first start and on a data folder
// that cannot be written; and every save command of these stores against such a folder.
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "app/lojas.hpp"
#include "atalhos/comandos.hpp"
#include "automatico/comandos.hpp"
#include "base/arquivo.hpp"
#include "base/tempo.hpp"
#include "dicionario/comandos.hpp"
#include "estatisticas/comandos.hpp"
#include "estilos/comandos.hpp"
#include "hotkey/combinacao.hpp"
#include "lib/config.hpp"
#include "lib/resguardo.hpp"

namespace vozelo {
namespace {

namespace json = base::json;

// Runs the loads in start-up order on a folder with nothing in it. The dictionary is the one store
// checked here that leaves a file behind; the others answer their defaults from memory.
TEST(Partida, PrimeiraPartidaNumaPastaVazia) {
  teste::PastaTemporaria pasta;
  const auto dados = pasta / "app.vozelo.desktop";
  // Zero means nothing was restored. The copy pass after it also finds an empty folder, so the
  // dictionary copy checked further down can't come from that pass and must come from the loads.
  ASSERT_EQ(lib::restaurar_resguardo(dados, app::lojas_declaradas()), 0);
  lib::resguardar_tudo(dados, app::lojas_declaradas());
  const lib::Config config = lib::carregar_config(dados, hotkey::validar_atalho);

  const estatisticas::Estatisticas est = estatisticas::carregar_estatisticas(dados);
  const dicionario::Dicionario dic =
      dicionario::carregar_dicionario_na_partida(dados, config.vocabulario, base::agora_em_segundos());
  const estilos::ListaDeEstilos est_lista = estilos::carregar_estilos(dados);
  const atalhos::ListaDeAtalhos atalhos_lista = atalhos::carregar_atalhos_na_partida(dados);
  const automatico::MapaDoUsuario mapa = automatico::carregar_automatico(dados);

  // The variable must hold the root of the source tree. Without it the test fails instead of
  // skipping, because the seed file is compared byte for byte with the reference kept there.
  const char* fontes = std::getenv("VOZELO_FONTES");
  ASSERT_NE(fontes, nullptr);
  const auto referencia = base::ler_arquivo(std::filesystem::path(fontes) / "tests/dados/dicionario_semente.json");
  ASSERT_TRUE(referencia);
  EXPECT_EQ(pasta.ler(dados / "dicionario.json"), *referencia);
  EXPECT_EQ(pasta.ler(lib::pasta_de_resguardo(dados) / "dicionario.json"), *referencia);
  EXPECT_EQ(dic.termos, (std::vector<std::string>{"WhatsApp", "Instagram", "YouTube", "TikTok", "LinkedIn", "Gmail",
                                                  "Excel", "PDF"}));
  // Answering defaults must not write them: a missing file stays missing until something is saved.
  EXPECT_FALSE(base::existe(dados / "sincronia.json"));
  EXPECT_FALSE(base::existe(dados / "estilos.json"));
  EXPECT_FALSE(base::existe(dados / "atalhos.json"));
  EXPECT_FALSE(base::existe(dados / "automatico.json"));
  EXPECT_FALSE(base::existe(dados / "estatisticas.json"));
  EXPECT_EQ(est, estatisticas::Estatisticas{});
  EXPECT_EQ(est_lista, estilos::estilos_padrao());
  EXPECT_EQ(atalhos_lista, atalhos::atalhos_padrao());
  EXPECT_EQ(mapa, automatico::MapaDoUsuario{});

  // The second start reads what the first one wrote and writes nothing new.
  const auto antes = pasta.ler(dados / "dicionario.json");
  // Another vocabulary and another time are passed on purpose. Getting the same dictionary back
  // shows that an existing file wins over both arguments.
  EXPECT_EQ(dicionario::carregar_dicionario_na_partida(dados, "outra coisa", 1), dic);
  EXPECT_EQ(pasta.ler(dados / "dicionario.json"), antes);
}

// The data folder's parent is a regular file, so creating the folder fails whatever the user's
// permissions are.
TEST(Partida, GravacoesNumaPastaSemEscritaRecusamComOTextoDoSistema) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "arquivo", "x");
  const auto bloqueada = pasta / "arquivo" / "dados";
  // The expected message comes from making the same failing call, since its wording differs
  // between systems.
  const std::string texto_do_sistema = base::criar_pasta(bloqueada).error();
  ASSERT_FALSE(texto_do_sistema.empty());

  // The old term gives the refused save something to lose: had the empty dictionary been applied,
  // the reading below would change.
  dicionario::GuardaDoDicionario dic{{}, dicionario::Dicionario{{"velho"}, {}, {}}};
  estilos::GuardaDeEstilos est{{}, estilos::estilos_padrao()};
  atalhos::GuardaDeAtalhos ata{{}, atalhos::atalhos_padrao()};
  automatico::GuardaDoMapa mapa;
  const auto leituras = [&] {
    return json::compacto(dicionario::ler_dicionario(dic).value()) + json::compacto(estilos::ler_estilos(est).value()) +
           json::compacto(atalhos::ler_atalhos(ata).value()) +
           json::compacto(automatico::apps_dos_modos(mapa, est).value());
  };
  const std::string antes = leituras();

  const std::vector<std::expected<json::Valor, std::string>> respostas = {
      dicionario::salvar_dicionario(bloqueada, dic, {}),
      estilos::salvar_estilos(bloqueada, est, {}, {}),
      estilos::restaurar_estilos(bloqueada, est, {}),
      estilos::aprender_regra(bloqueada, est, "email", "regra nova", {}),
      atalhos::salvar_atalhos(bloqueada, ata, {}),
      automatico::app_no_modo(bloqueada, mapa, est, "notion.exe", "email"),
      automatico::app_fora_do_modo(bloqueada, mapa, est, "code.exe"),
  };
  for (std::size_t k = 0; k < respostas.size(); ++k) {
    ASSERT_FALSE(respostas[k]) << k;
    EXPECT_EQ(respostas[k].error(), texto_do_sistema) << k;
  }
  // A refused write must leave the stores in memory as they were, or the pages would show data
  // that was never saved.
  EXPECT_EQ(leituras(), antes);
}

}  // namespace
}  // namespace vozelo
