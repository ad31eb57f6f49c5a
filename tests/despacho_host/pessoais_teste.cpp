// The personal data commands through the dispatch host, as a separate process over a real data folder: the
// first start, reads and saves with their files and backup copies, and a data folder that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "apoio/pasta_temporaria.hpp"
#include "base/arquivo.hpp"
#include "base/json.hpp"
#include "lib/resguardo.hpp"

namespace vozelo {
namespace {

using base::json::Valor;
namespace json = base::json;

// Missing files read as a marker text, so a failed comparison shows "<ausente>" instead of ending
// the run. Two missing files would compare equal, so a check of file against copy needs one of
// them pinned to known content first.
std::string conteudo_de(const std::filesystem::path& p) { return base::ler_arquivo(p).value_or("<ausente>"); }

// getenv gives null for an unset variable, and building a std::string from null is undefined.
std::string do_ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? v : "";
}

// Runs the host on the folder with these requests; one reply (or event) per output line.
std::vector<Valor> rodar(const teste::PastaTemporaria& raiz, const std::filesystem::path& pasta,
                         const std::vector<std::pair<std::string, std::string>>& pedidos, int& status) {
  std::string entrada;
  // The command name goes in unescaped and the arguments go in as raw JSON, so callers pass plain
  // names and valid one-line JSON. For example {"ler_atalhos", "{}"} becomes
  // {"cmd":"ler_atalhos","args":{}}.
  for (const auto& [cmd, args] : pedidos) entrada += fmt::format("{{\"cmd\":\"{}\",\"args\":{}}}\n", cmd, args);
  // The input and output files sit in the root, beside the data folder, so the host still finds
  // that folder absent on a first start.
  raiz.escrever(raiz / "entrada.jsonl", entrada);
  const std::string comando =
      fmt::format("\"{}\" \"{}\" < \"{}\" > \"{}\" 2> \"{}\"", do_ambiente("VOZELO_DESPACHO"), pasta.string(),
                  (raiz / "entrada.jsonl").string(), (raiz / "saida.jsonl").string(), (raiz / "erros.txt").string());
  // std::system returns once the host has exited, so its output files are complete when they are
  // read below.
  status = std::system(comando.c_str());
  std::vector<Valor> linhas;
  std::istringstream saida(conteudo_de(raiz / "saida.jsonl"));
  for (std::string linha; std::getline(saida, linha);)
    if (auto v = json::ler(linha)) linhas.push_back(std::move(*v));
  return linhas;
}

// The replies only (events dropped), in order.
std::vector<Valor> respostas(const std::vector<Valor>& linhas) {
  // No request carries an "id", so the tests pair replies with requests by position. That holds
  // only while each command used here answers before the next one does.
  std::vector<Valor> r;
  for (const Valor& l : linhas)
    if (!l.membro("evento")) r.push_back(l);
  return r;
}

// An error reply comes back as marked text holding the whole reply, so a failed comparison prints
// the host's own message.
std::string ok(const Valor& resposta) {
  const Valor* v = resposta.membro("ok");
  return v ? json::compacto(*v) : "<erro: " + json::compacto(resposta) + ">";
}

// All seventeen requests go to one process, so each sees what the earlier ones changed, and r[k]
// answers request k counted from 0. A request added in the middle shifts the indices after it.
TEST(DespachoHostPessoal, PrimeiraPartidaLeituraEGravacao) {
  teste::PastaTemporaria raiz;
  const auto pasta = raiz / "dados";
  int status = 0;
  const auto linhas = rodar(raiz, pasta,
                            {{"ler_dicionario", "{}"},
                             {"salvar_dicionario", R"({"novo":{"termos":["Vozelo"],"correcoes":[{"de":"zap","para":"WhatsApp"}],"pacotes":[]}})"},
                             {"ler_dicionario", "{}"},
                             {"ler_pacotes", "{}"},
                             {"salvar_estilos", R"({"novos":[{"id":"meu","nome":"Meu","instrucao":"faz"}]})"},
                             {"ler_estilos", "{}"},
                             {"listar_modos", "{}"},
                             {"novo_id_de_estilo", R"({"nome":"Meu"})"},
                             {"aprender_regra", R"({"modo":"meu","regra":" Sem gíria "})"},
                             {"salvar_atalhos", R"({"novos":[["meu pix","Chave: 123"]]})"},
                             {"ler_atalhos", "{}"},
                             {"app_no_modo", R"({"chave":"Notion.exe","modo":"meu"})"},
                             {"app_fora_do_modo", R"({"chave":"code.exe"})"},
                             {"apps_dos_modos", "{}"},
                             {"lugares_vistos", "{}"},
                             {"ler_estatisticas", "{}"},
                             {"restaurar_estilos", "{}"}},
                            status);
  ASSERT_EQ(status, 0) << conteudo_de(raiz / "erros.txt");
  const auto r = respostas(linhas);
  // Stops here when a reply is missing, since the checks below index up to r[16].
  ASSERT_EQ(r.size(), 17u) << conteudo_de(raiz / "erros.txt");

  // The seed has "pacotes" null, meaning no choice made yet; the save that follows stores [], a
  // choice of none, and r[2] must keep that difference.
  EXPECT_EQ(ok(r[0]),
            R"({"termos":["WhatsApp","Instagram","YouTube","TikTok","LinkedIn","Gmail","Excel","PDF"],"correcoes":[],"pacotes":null})");
  EXPECT_EQ(ok(r[1]), "null");
  EXPECT_EQ(ok(r[2]), R"({"termos":["Vozelo"],"correcoes":[{"de":"zap","para":"WhatsApp"}],"pacotes":[]})");
  // Pins the file to the indented form of the value just read, byte for byte. With that fixed, the
  // next comparison proves the backup copy exists and matches.
  EXPECT_EQ(conteudo_de(pasta / "dicionario.json"), json::bonito(*r[2].membro("ok")));
  EXPECT_EQ(conteudo_de(lib::pasta_de_resguardo(pasta) / "dicionario.json"), conteudo_de(pasta / "dicionario.json"));
  // All four built-in packages are listed even though the saved dictionary turns none of them on.
  EXPECT_EQ(r[3].membro("ok")->lista()->size(), 4u);

  EXPECT_EQ(ok(r[4]), "null");
  const Valor& estilos = *r[5].membro("ok");
  // One style was saved and six are read: the user's own comes first and the built-in ones are
  // added after it, with "cru" last.
  ASSERT_EQ(estilos.lista()->size(), 6u);
  EXPECT_EQ(*(*estilos.lista())[0].membro("id"), Valor("meu"));
  EXPECT_EQ(*(*estilos.lista())[5].membro("id"), Valor("cru"));
  EXPECT_EQ(json::compacto((*r[6].membro("ok")->lista())[0]), R"(["meu","Meu"])");
  // The id "meu" is already taken by the saved style, so the same name gets a numbered one.
  EXPECT_EQ(ok(r[7]), R"("meu-2")");
  EXPECT_EQ(ok(r[8]), "true");
  // Events may fall anywhere between the replies, so the search covers all lines and not a fixed
  // position.
  bool viu_estilos = false;
  for (const Valor& l : linhas)
    if (const Valor* e = l.membro("evento"); e && *e == Valor("vozelo:estilos")) viu_estilos = true;
  EXPECT_TRUE(viu_estilos);

  EXPECT_EQ(ok(r[9]), "null");
  // Shortcuts are sent as [trigger, text] pairs and read back as objects, switched on by default.
  EXPECT_EQ(ok(r[10]), R"([{"gatilho":"meu pix","texto":"Chave: 123","ligado":true}])");
  EXPECT_EQ(conteudo_de(lib::pasta_de_resguardo(pasta) / "atalhos.json"), conteudo_de(pasta / "atalhos.json"));

  // "Notion.exe" was sent: the key is stored in lower case, and the shown name is derived from it.
  EXPECT_NE(ok(r[11]).find(R"("meu":[{"chave":"notion.exe","nome":"Notion","embutido":false}])"), std::string::npos)
      << ok(r[11]);
  EXPECT_EQ(ok(r[12]).find(R"("chave":"code.exe")"), std::string::npos);
  // The command that takes a program out of its mode answers with the whole table, the same one a
  // separate read gives.
  EXPECT_EQ(ok(r[13]), ok(r[12]));
  // Taking out "code.exe" is recorded under "desligados", while the user's own pairing goes under
  // "meus".
  EXPECT_EQ(conteudo_de(pasta / "automatico.json"),
            "{\n  \"meus\": [\n    [\n      \"notion.exe\",\n      \"meu\"\n    ]\n  ],\n  \"desligados\": [\n    \"code.exe\"\n  ]\n}");
  EXPECT_EQ(ok(r[14]), "[]");
  EXPECT_NE(ok(r[15]).find(R"("ppm_teclado":40.0)"), std::string::npos);
  // The restore is the last request that writes the styles, so the file left on disk must match
  // its reply.
  EXPECT_EQ(json::bonito(*r[16].membro("ok")), conteudo_de(pasta / "estilos.json"));

  const std::string marcas = conteudo_de(pasta / "sincronia.json");
  EXPECT_NE(marcas.find("\"dicionario\""), std::string::npos);
  EXPECT_NE(marcas.find("\"estilos\""), std::string::npos);
  EXPECT_NE(marcas.find("\"atalhos\""), std::string::npos);
}

TEST(DespachoHostPessoal, PastaSemEscritaRecusaTodasAsGravacoesEAsLeiturasFicam) {
  teste::PastaTemporaria raiz;
  raiz.escrever(raiz / "arquivo", "x");
  // A folder below a regular file cannot be created whatever the user's rights, which a read-only
  // permission would not ensure.
  const auto pasta = raiz / "arquivo" / "dados";
  const std::vector<std::pair<std::string, std::string>> leituras = {
      {"ler_dicionario", "{}"}, {"ler_estilos", "{}"}, {"ler_atalhos", "{}"}, {"apps_dos_modos", "{}"}};
  std::vector<std::pair<std::string, std::string>> pedidos = leituras;
  const std::vector<std::pair<std::string, std::string>> gravacoes = {
      {"salvar_dicionario", R"({"novo":{"termos":["x"]}})"},
      {"salvar_estilos", R"({"novos":[]})"},
      {"restaurar_estilos", "{}"},
      {"aprender_regra", R"({"modo":"email","regra":"regra"})"},
      {"salvar_atalhos", R"({"novos":[]})"},
      {"app_no_modo", R"({"chave":"notion.exe","modo":"email"})"},
      {"app_fora_do_modo", R"({"chave":"code.exe"})"},
  };
  // The replies fall in three blocks: 0 to 3 the first reads, 4 to 10 the writes, 11 to 14 the
  // same reads again.
  pedidos.insert(pedidos.end(), gravacoes.begin(), gravacoes.end());
  pedidos.insert(pedidos.end(), leituras.begin(), leituras.end());
  int status = 0;
  const auto r = respostas(rodar(raiz, pasta, pedidos, status));
  // The setup step must survive a folder it cannot write: the host still starts, answers and exits
  // with 0.
  ASSERT_EQ(status, 0) << conteudo_de(raiz / "erros.txt");
  ASSERT_EQ(r.size(), pedidos.size()) << conteudo_de(raiz / "erros.txt");
  // Provokes the same failure in this process to get the system's wording, which varies by
  // platform. Each refused write must carry exactly that text, with nothing added.
  const std::string texto_do_sistema = base::criar_pasta(pasta).error();
  for (std::size_t k = 0; k < gravacoes.size(); ++k) {
    const Valor& resposta = r[leituras.size() + k];
    ASSERT_NE(resposta.membro("erro"), nullptr) << gravacoes[k].first << ": " << json::compacto(resposta);
    EXPECT_EQ(*resposta.membro("erro"), Valor(texto_do_sistema)) << gravacoes[k].first;
  }
  // A refused write must leave memory alone too: each read after the writes has to equal its
  // counterpart before them.
  for (std::size_t k = 0; k < leituras.size(); ++k)
    EXPECT_EQ(ok(r[leituras.size() + gravacoes.size() + k]), ok(r[k])) << leituras[k].first;
  EXPECT_NE(ok(r[0]).find("\"WhatsApp\""), std::string::npos);  // the seed lives in memory
  EXPECT_NE(conteudo_de(raiz / "erros.txt").find("[dicionario] nao consegui semear: "), std::string::npos);
}

}  // namespace
}  // namespace vozelo
