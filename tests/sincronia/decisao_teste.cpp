// The pure parts of the synchronisation: the fingerprint, the decision with the account layer above it, the
// statistics merge and the request body's key order.
#include <gtest/gtest.h>

#include <cmath>

#include "sincronia/decisao.hpp"
#include "estatisticas/mescla.hpp"
#include "sincronia/rpc.hpp"

namespace vozelo::sincronia {
namespace {

TEST(Impressao, FnvDoTextoAparado) {
  EXPECT_EQ(impressao(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(impressao("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(impressao(" \n a\t\u00a0"), impressao("a"));
  EXPECT_NE(impressao("\xEF\xBB\xBF" "a"), impressao("a"));  // a byte-order mark is not white space
}

TEST(Decisao, RegrasEmOrdem) {
  const std::string t = R"([{"gatilho":"abc","texto":"x"}])";
  const std::uint64_t h = impressao(t);
  const std::uint64_t outro = impressao("[]");
  using D = Decisao;
  struct Caso {
    const char* nome;
    std::optional<std::string_view> local;
    std::optional<lib::Marca> marca;
    std::optional<std::int64_t> em;
    Decisao esperada;
  };
  const Caso casos[] = {
      {"sem local, sem linha", std::nullopt, std::nullopt, std::nullopt, D::nada},
      {"sem local, com linha", std::nullopt, std::nullopt, 1, D::descer},
      {"branco", " \n", std::nullopt, 1, D::descer},
      {"null", "null", std::nullopt, std::nullopt, D::nada},
      {"{} nunca trocado", "{}", lib::Marca{0, 0, 99, {}}, 1, D::descer},
      {"[] depois de trocar", "[]", lib::Marca{h, 7, 0, {}}, 7, D::subir},
      {"null depois de trocar ainda desce", "null", lib::Marca{h, 7, 0, {}}, 8, D::descer},
      {"sem linha sobe", t, std::nullopt, std::nullopt, D::subir},
      {"sem marca, em 0", t, std::nullopt, 0, D::descer},
      {"sem marca, em negativo", t, std::nullopt, -1, D::subir},
      {"igual, mesmo carimbo", t, lib::Marca{h, 7, 0, {}}, 7, D::nada},
      {"igual, outro carimbo", t, lib::Marca{h, 7, 0, {}}, 6, D::descer},
      {"mudou, mesmo carimbo", t, lib::Marca{outro, 7, 0, {}}, 7, D::subir},
      {"os dois, local igual ao em", t, lib::Marca{outro, 7, 9, {}}, 9, D::descer},
      {"os dois, local depois", t, lib::Marca{outro, 7, 10, {}}, 9, D::subir},
      {"local_em enorme comparado com sinal", t, lib::Marca{outro, 7, UINT64_MAX, {}}, 9, D::descer},
  };
  for (const Caso& c : casos) EXPECT_EQ(decidir_sincronia(c.local, c.marca, c.em), c.esperada) << c.nome;
}

TEST(Decisao, MarcasDeOutraContaNaoDecidem) {
  const std::string t = R"([{"gatilho":"abc","texto":"x"}])";
  const lib::Marca de_ana{impressao(t), 7, 40, "ana"};

  // With a row the account's copy comes down, even where Ana's stamps would say nothing.
  EXPECT_EQ(decidir_na_conta(t, de_ana, 7, "bruno").decisao, Decisao::descer);
  EXPECT_EQ(decidir_na_conta(t, de_ana, 7, "ana").decisao, Decisao::nada);

  // Without one the text stays here, adopted but not uploaded, and keeps not going up until it changes.
  const auto sem_linha = decidir_na_conta(t, de_ana, std::nullopt, "bruno");
  EXPECT_EQ(sem_linha.decisao, Decisao::nada);
  ASSERT_TRUE(sem_linha.marca_nova);
  EXPECT_EQ(*sem_linha.marca_nova, (lib::Marca{impressao(t), kSemCopiaNaConta, 40, "bruno"}));
  EXPECT_EQ(decidir_na_conta(t, sem_linha.marca_nova, std::nullopt, "bruno").decisao, Decisao::nada);
  EXPECT_EQ(decidir_na_conta("[]", sem_linha.marca_nova, std::nullopt, "bruno").decisao, Decisao::subir);
  EXPECT_EQ(decidir_na_conta(t, sem_linha.marca_nova, 3, "bruno").decisao, Decisao::descer);

  // Marks of no account (local saves only) decide as they are.
  EXPECT_EQ(decidir_na_conta(t, lib::Marca{0, 0, 40, {}}, std::nullopt, "bruno").decisao, Decisao::subir);
}

TEST(Mescla, ExemploDaMaquinaEDaConta) {
  estatisticas::Estatisticas m, a;
  m.ditados = 5;
  m.dia = 100;
  m.ditados_hoje = 5;
  m.ms_ciclo = 500;
  m.dias = {{100, 5, 50, 10.0}};
  m.horas[3] = 4;
  a.ditados = 8;
  a.dia = 101;
  a.dias = {{100, 3, 30, 5.0}, {101, 5, 40, 7.0}};
  a.horas[3] = 2;
  a.horas[4] = 6;
  const auto r = mesclar_estatisticas(m, a);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dias, (std::vector<estatisticas::Dia>{{100, 5, 50, 10.0}, {101, 5, 40, 7.0}}));
  EXPECT_EQ(r->ditados, 10u);
  EXPECT_EQ(r->palavras, 90u);
  EXPECT_EQ(r->segundos_falados, 17.0);
  EXPECT_EQ(r->dia, 101);
  EXPECT_EQ(r->ditados_hoje, 5u);
  EXPECT_EQ(r->palavras_hoje, 40u);
  EXPECT_EQ(r->dias_seguidos, 2u);
  EXPECT_EQ(r->ms_ciclo, 1000u);  // 100 ms a dictation, ten dictations
  EXPECT_EQ(r->horas[3], 4u);
  EXPECT_EQ(r->horas[4], 6u);

  a.ditados = 5;
  EXPECT_FALSE(mesclar_estatisticas(m, a));
}

TEST(Mescla, NoventaDiasNaNESaturacao) {
  estatisticas::Estatisticas m, a;
  m.ditados = 0;
  m.dia = 200;
  m.ditados_hoje = 3;
  m.segundos_falados = std::nan("");
  a.ditados = 2;
  a.ms_ciclo = UINT64_MAX;
  a.dia = 150;
  for (std::int64_t d = 1; d <= 100; ++d) a.dias.push_back({d, 1, 0, 0.0});
  const auto r = mesclar_estatisticas(m, a);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->dias.size(), 90u);
  EXPECT_EQ(r->dias.front().dia, 11);
  EXPECT_EQ(r->ditados, 100u);  // summed before the cut
  EXPECT_FALSE(std::isnan(r->segundos_falados));
  EXPECT_EQ(r->ms_ciclo, UINT64_MAX);
  EXPECT_EQ(r->ditados_hoje, 3u);  // the machine is current and no entry has its day
  EXPECT_EQ(r->dias_seguidos, 90u);
}

TEST(Rpc, ChavesEmOrdemDeBytesEmQualquerProfundidade) {
  const auto v = base::json::ler(R"({"p_tipo":"x","p_dados":[{"b":1,"a":{"z":0,"Z":1,"é":2}}]})");
  ASSERT_TRUE(v);
  EXPECT_EQ(base::json::compacto(em_ordem_de_bytes(*v)), R"({"p_dados":[{"a":{"Z":1,"z":0,"é":2},"b":1}],"p_tipo":"x"})");
}

}  // namespace
}  // namespace vozelo::sincronia
