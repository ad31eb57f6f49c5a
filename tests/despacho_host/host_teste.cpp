// Drives the dispatch host as a separate process: the shared table of dispatcher cases, then the shell's
// commands against a real data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "apoio/pasta_temporaria.hpp"
#include "base/json.hpp"
#include "lib/config.hpp"
#include "lib/resguardo.hpp"

namespace vozelo {
namespace {

using base::json::Valor;

std::string ler(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string variavel(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? v : "";
}

struct Rodada {
  int status;
  std::vector<Valor> linhas;
  std::string erros;
};

// Runs the host on the folder with these request lines.
Rodada rodar_host(const teste::PastaTemporaria& raiz, const std::filesystem::path& pasta,
                  const std::vector<std::string>& pedidos) {
  std::string entrada;
  for (const auto& p : pedidos) entrada += p + "\n";
  raiz.escrever(raiz / "entrada.jsonl", entrada);
  const std::string comando = fmt::format("\"{}\" \"{}\" < \"{}\" > \"{}\" 2> \"{}\"", variavel("VOZELO_DESPACHO"),
                                          pasta.string(), (raiz / "entrada.jsonl").string(),
                                          (raiz / "saida.jsonl").string(), (raiz / "erros.txt").string());
  Rodada r{std::system(comando.c_str()), {}, ler(raiz / "erros.txt")};
  std::istringstream saida(ler(raiz / "saida.jsonl"));
  for (std::string linha; std::getline(saida, linha);) {
    auto v = base::json::ler(linha);
    EXPECT_TRUE(v.has_value()) << linha;
    if (v) r.linhas.push_back(std::move(*v));
  }
  return r;
}

std::string pedido(const std::string& cmd, const Valor& args) {
  Valor p = base::json::Objeto{};
  p.por("cmd", cmd).por("args", args);
  return base::json::compacto(p);
}

TEST(DespachoHost, CasosCompartilhadosDoDespacho) {
  const auto casos = base::json::ler(ler(variavel("VOZELO_FONTES") + "/tests/lib/casos_do_despacho.json"));
  ASSERT_TRUE(casos.has_value());
  std::vector<const Valor*> usados;
  std::vector<std::string> pedidos;
  for (const Valor& c : *casos->lista()) {
    if (const Valor* so = c.membro("so_nucleo"); so && *so->booleano()) continue;
    usados.push_back(&c);
    pedidos.push_back(pedido(*c.membro("cmd")->texto(), *c.membro("args")));
  }
  teste::PastaTemporaria raiz;
  const Rodada r = rodar_host(raiz, raiz / "dados", pedidos);
  EXPECT_EQ(r.status, 0) << r.erros;
  ASSERT_EQ(r.linhas.size(), usados.size()) << r.erros;
  for (std::size_t i = 0; i < usados.size(); ++i) {
    const Valor& c = *usados[i];
    const std::string nome = *c.membro("nome")->texto();
    if (const Valor* erro = c.membro("erro")) {
      ASSERT_NE(r.linhas[i].membro("erro"), nullptr) << nome << ": " << base::json::compacto(r.linhas[i]);
      EXPECT_EQ(*r.linhas[i].membro("erro"), *erro) << nome;
    } else {
      ASSERT_NE(r.linhas[i].membro("ok"), nullptr) << nome << ": " << base::json::compacto(r.linhas[i]);
      EXPECT_EQ(*r.linhas[i].membro("ok"), *c.membro("ok")) << nome;
    }
  }
}

TEST(DespachoHost, LeESalvaConfigDaPastaEAnotaNoDiario) {
  teste::PastaTemporaria raiz;
  const auto pasta = raiz / "dados";
  lib::Config gravada;
  gravada.tema = "claro";
  gravada.som_ligado = false;
  raiz.escrever(pasta / "config.json", lib::texto_do_arquivo_de_config(gravada));

  Valor nova = base::json::Objeto{};
  nova.por("nova", Valor(base::json::Objeto{{"tema", "escuro"}, {"onboarding_visto", true}}));
  const Rodada r = rodar_host(raiz, pasta,
                              {pedido("ler_config", base::json::Objeto{}), pedido("salvar_config", nova),
                               pedido("ler_config", base::json::Objeto{}), R"({"cmd": "listar_ancoras", "id": 7})",
                               pedido("front_montou", base::json::Objeto{}),
                               pedido("anota_no_diario", base::json::Objeto{{"texto", "olá\nmundo"}}),
                               "isto não é json", R"({"args": {}})"});
  EXPECT_EQ(r.status, 0) << r.erros;
  ASSERT_EQ(r.linhas.size(), 8u) << r.erros;
  EXPECT_EQ(base::json::compacto(*r.linhas[0].membro("ok")), lib::serializar_config(gravada));
  EXPECT_TRUE(r.linhas[1].membro("ok")->e_nulo());
  lib::Config esperada;
  esperada.onboarding_visto = true;
  EXPECT_EQ(base::json::compacto(*r.linhas[2].membro("ok")), lib::serializar_config(esperada));
  EXPECT_EQ(ler(pasta / "config.json"), lib::texto_do_arquivo_de_config(esperada));
  EXPECT_EQ(ler(lib::pasta_de_resguardo(pasta) / "config.json"), lib::texto_do_arquivo_de_config(esperada));
  EXPECT_EQ(*r.linhas[3].membro("id"), Valor(7));
  EXPECT_EQ(r.linhas[3].membro("ok")->lista()->size(), 7u);
  EXPECT_TRUE(r.linhas[4].membro("ok")->e_nulo());
  EXPECT_NE(r.linhas[6].membro("erro"), nullptr);
  EXPECT_NE(r.linhas[7].membro("erro"), nullptr);

  const std::string diario = ler(pasta / "vozelo.log");
  EXPECT_NE(diario.find("[app] iniciou, build dev, pid "), std::string::npos) << diario;
  EXPECT_NE(diario.find("[tela] o front montou em "), std::string::npos) << diario;
  EXPECT_NE(diario.find("[tela] olá\\nmundo\n"), std::string::npos) << diario;
}

}  // namespace
}  // namespace vozelo
