// Drives the dispatch host as a separate process: the shared table of dispatcher cases, then the shell's
// commands against a real data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "apoio/arquivos.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "base/json.hpp"
#include "base/utf8.hpp"
#include "lib/config.hpp"
#include "lib/resguardo.hpp"
#include "notas/juntar.hpp"
#include "notas/notas.hpp"

extern char** environ;

namespace vozelo {
namespace {

using base::json::Valor;

using vozelo::teste::ler;

std::string variavel(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? v : "";
}

struct Rodada {
  int status;
  std::vector<Valor> linhas;
  std::string erros;
  std::vector<std::string> brutas;  // the reply lines as bytes
  long memoria_kib = 0;             // the host's peak resident memory
};

// Runs the host on the folder with that input file, as its own process (so its peak memory is its own).
Rodada rodar_host_com_entrada(const teste::PastaTemporaria& raiz, const std::filesystem::path& pasta,
                              const std::filesystem::path& entrada) {
  posix_spawn_file_actions_t a;
  posix_spawn_file_actions_init(&a);
  const std::string saida = (raiz / "saida.jsonl").string(), erros = (raiz / "erros.txt").string();
  posix_spawn_file_actions_addopen(&a, 0, entrada.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&a, 1, saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&a, 2, erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string exe = variavel("VOZELO_DESPACHO"), p = pasta.string();
  char* argv[] = {exe.data(), p.data(), nullptr};
  pid_t filho = 0;
  Rodada r{-1, {}, {}, {}, 0};
  if (posix_spawn(&filho, exe.c_str(), &a, nullptr, argv, environ) == 0) {
    int estado = 0;
    rusage uso{};
    if (wait4(filho, &estado, 0, &uso) == filho) {
      r.status = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
      r.memoria_kib = uso.ru_maxrss;
    }
  }
  posix_spawn_file_actions_destroy(&a);
  r.erros = ler(raiz / "erros.txt");
  std::istringstream linhas(ler(raiz / "saida.jsonl"));
  for (std::string linha; std::getline(linhas, linha);) {
    r.brutas.push_back(linha);
    auto v = base::json::ler(linha);
    EXPECT_TRUE(v.has_value()) << linha.substr(0, 200);
    if (v) r.linhas.push_back(std::move(*v));
  }
  return r;
}

// Runs the host on the folder with these request lines.
Rodada rodar_host(const teste::PastaTemporaria& raiz, const std::filesystem::path& pasta,
                  const std::vector<std::string>& pedidos) {
  std::string entrada;
  for (const auto& p : pedidos) entrada += p + "\n";
  raiz.escrever(raiz / "entrada.jsonl", entrada);
  return rodar_host_com_entrada(raiz, pasta, raiz / "entrada.jsonl");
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

// Malformed request lines: each gets one error reply, strict UTF-8, in our words (no library tag, no
// "last read"), and a NUL ends nothing: what follows it is not ignored.
TEST(DespachoHost, LinhasMalformadasTemRespostaUtf8EmPortugues) {
  const std::string grande(3000, 'x');
  const std::vector<std::string> ruins = {
      std::string("{\"cmd\":\"ler_config\"}\0lixo", 25),
      std::string("{\"cmd\":\"ler_config\"}\0", 21),
      std::string("\0{\"cmd\":\"ler_config\"}", 21),
      std::string("{\"cmd\":\"ler_con\0fig\"}", 21),
      "{\"cmd\":\xC3\xA9}",
      "\xFF",
      "\xFF{\"cmd\":\"ler_config\"}",
      "[\xF0\x9F\x98\x80",
      "\xF0\x9F\x98\x80",
      "{\"cmd\":\"ler_config\xC3\"}",
      "{\"cmd\":\"\xED\xA0\x80\"}",
      "{\"cmd\":\"\xC0\xAF\"}",
      "\xEF\xBB\xBF{\"cmd\":\"ler_config\"}",
      "\xEF\xBB{\"cmd\":\"ler_config\"}",
      "{\"cmd\":1e999}",
      "{\"cmd\":123456789012345678901234567890}",
      "{\"cmd\":NaN}",
      "{\"cmd\":\"ler_config\",}",
      "{\"cmd\":\"ler_config\"} {}",
      "{\"cmd\":\"ler_config\",\"cmd\":\"ler_config\"}",
      "// comentário\n",
      "{\"cmd\":\"\\ud800\"}",
      "{\"cmd\":\"\\x\"}",
      "{\"cmd\":\"\x01\"}",
      "{\"cmd\":\"" + grande,
      "{\"cmd\":\"" + grande + "\"}",
      "{\"cmd\":\"" + grande + "\xC3\xA9\"}",
      "{\"" + grande + "\":1,\"" + grande + "\":2}",
      "[" + std::string(200, '[') + "]",
      "{\"cmd\":\"ler_config\",\"args\":[}",
      "{\"cmd\":[\"ler_config\"]}",
      "{\"cmd\":null}",
      "[\"ler_config\"]",
      "\"ler_config\"",
      "{\"cmd\":\"comando_que_nao_existe_\xC3\"}",
      "{\"cmd\":\"\xF4\x90\x80\x80\"}",
  };
  ASSERT_EQ(ruins.size(), 36u);
  std::vector<std::string> pedidos;
  for (const auto& r : ruins) pedidos.push_back(r);
  teste::PastaTemporaria raiz;
  // A line may itself hold the line break of a comment; it is one request per line, so count replies.
  std::string entrada;
  for (const auto& p : pedidos) entrada += p + (p.ends_with('\n') ? "" : "\n");
  raiz.escrever(raiz / "entrada.jsonl", entrada);
  const Rodada r = rodar_host_com_entrada(raiz, raiz / "dados", raiz / "entrada.jsonl");
  EXPECT_EQ(r.status, 0) << r.erros;
  ASSERT_EQ(r.brutas.size(), ruins.size()) << r.erros;
  for (std::size_t i = 0; i < r.brutas.size(); ++i) {
    const std::string& linha = r.brutas[i];
    EXPECT_TRUE(base::utf8_valido(linha)) << i << ": " << linha.substr(0, 200);
    EXPECT_EQ(linha.find("json.exception"), std::string::npos) << i << ": " << linha.substr(0, 200);
    EXPECT_EQ(linha.find("last read"), std::string::npos) << i << ": " << linha.substr(0, 200);
    EXPECT_EQ(linha.find("BOM"), std::string::npos) << i << ": " << linha.substr(0, 200);
    EXPECT_LT(linha.size(), 1000u) << i;
    ASSERT_LT(i, r.linhas.size());
    EXPECT_NE(r.linhas[i].membro("erro"), nullptr) << i << ": " << linha.substr(0, 200);
  }
  EXPECT_NE(r.brutas[0].find("byte nulo"), std::string::npos) << r.brutas[0];
}

// A line far longer than any page message is refused without being read into memory, and the host goes on.
TEST(DespachoHost, LinhaEnormeRecusadaComMemoriaLimitada) {
  teste::PastaTemporaria raiz;
  const auto entrada = raiz / "entrada.jsonl";
  {
    std::ofstream f(entrada, std::ios::binary);
    const std::string bloco(1 << 20, 'a');
    f << "{\"cmd\":\"";
    for (int i = 0; i < 50; ++i) f << bloco;
    f << "\"}\n" << pedido("listar_ancoras", base::json::Objeto{}) << "\n";
  }
  const Rodada r = rodar_host_com_entrada(raiz, raiz / "dados", entrada);
  EXPECT_EQ(r.status, 0) << r.erros;
  ASSERT_EQ(r.linhas.size(), 2u) << r.erros;
  ASSERT_NE(r.linhas[0].membro("erro"), nullptr);
  EXPECT_EQ(*r.linhas[0].membro("erro")->texto(), "pedido grande demais (mais de 16 MiB)");
  EXPECT_NE(r.linhas[1].membro("ok"), nullptr);
  // Reading the whole line would take 50 MiB at least (and its document far more). Under the sanitizers the
  // peak is mostly their own shadow memory (and AddressSanitizer's quarantine), which varies by machine (250
  // to over 320 MiB under ASan, 170 MiB under TSan), so the bound is checked in the build without them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_LT(r.memoria_kib, 48 * 1024);
#endif
}

// A long-time user's 10,000 notes (about 13 MB): the save a page sends carries the list once, with only
// the notes it changed as they were, so it stays under the 16 MiB bound of a message and is stored; the
// list sent twice would not be.
TEST(DespachoHost, DezMilNotasSalvam) {
  std::vector<notas::Nota> lista;
  for (int k = 0; k < 10'000; ++k) {
    std::string corpo;
    for (int p = 0; p < 9; ++p)
      corpo += fmt::format("<p>Parágrafo {} da nota {}: reunião às três, \"orçamento\" revisado e a proposta nova "
                           "com o cliente de São Paulo.</p><p><br></p>",
                           p, k);
    lista.push_back({fmt::format("{:08}-2f1c-4b7e-9a3d-5c6e7f8a9b0c", k), fmt::format("Nota {}", k), std::move(corpo),
                     false, "2026-12-17T06:00:00.000Z", "2026-12-17T07:30:00.000Z"});
  }
  const auto como_valor = [](const auto& x) { return base::json::Conversor<std::remove_cvref_t<decltype(x)>>::escrever(x); };
  auto mudada = lista;
  mudada[5000].corpo += "<p>escrita agora</p>";
  mudada.insert(mudada.begin(), {"nova", "", "<p>nova</p>", false, "", ""});
  const notas::Partida partida = notas::partida_de(lista, mudada);
  Valor args = base::json::Objeto{};
  args.por("lista", como_valor(mudada)).por("base", como_valor(partida.antes)).por("novas", como_valor(partida.novas));
  const std::string salvar = pedido("salvar_notas", args);
  ASSERT_GT(salvar.size(), 12'000'000u);  // the list once: twice would pass the bound
  ASSERT_LT(salvar.size(), 16u * 1024 * 1024);

  teste::PastaTemporaria raiz;
  const auto pasta = raiz / "dados";
  raiz.escrever(pasta / "notas.json", base::json::texto_bonito(lista));
  const Rodada r = rodar_host(raiz, pasta, {salvar});
  EXPECT_EQ(r.status, 0) << r.erros;
  // The event "vozelo:notas" with the list, then the reply.
  ASSERT_EQ(r.linhas.size(), 2u) << r.erros;
  EXPECT_EQ(*r.linhas[0].membro("evento"), Valor("vozelo:notas"));
  ASSERT_NE(r.linhas[1].membro("ok"), nullptr) << base::json::compacto(r.linhas[1]).substr(0, 300);
  // The file holds the list sent (the page's whole list, as it is the file's plus this change), byte for byte.
  EXPECT_TRUE(ler(pasta / "notas.json") == base::json::texto_bonito(mudada));
}

// A "config.json" that is good JSON up to a NUL and garbage after it is damaged: it is set aside at start
// and its good backup is kept, not overwritten with it.
TEST(DespachoHost, ConfigComByteNuloEDanificadaEOResguardoFica) {
  teste::PastaTemporaria raiz;
  const auto pasta = raiz / "dados";
  lib::Config boa;
  boa.tema = "claro";
  raiz.escrever(lib::pasta_de_resguardo(pasta) / "config.json", lib::texto_do_arquivo_de_config(boa));
  raiz.escrever(pasta / "config.json", std::string("{\"som_ligado\":false}\0lixo", 25));
  const Rodada r = rodar_host(raiz, pasta, {pedido("ler_config", base::json::Objeto{})});
  EXPECT_EQ(r.status, 0) << r.erros;
  EXPECT_EQ(ler(lib::pasta_de_resguardo(pasta) / "config.json"), lib::texto_do_arquivo_de_config(boa));
  bool aparte = false;
  for (const auto& e : std::filesystem::directory_iterator(pasta))
    aparte = aparte || e.path().filename().string().starts_with("config.json.danificado-");
  EXPECT_TRUE(aparte);
  ASSERT_EQ(r.linhas.size(), 1u);
  EXPECT_EQ(base::json::compacto(*r.linhas[0].membro("ok")).find("\"som_ligado\":false"), std::string::npos);
}

// Starting over a data folder and a backup folder others may read, and a log others may read: every folder
// is private again (0700), and so is every file written, the log included (0600).
TEST(DespachoHost, PastasEArquivosFicamPrivados) {
  namespace fs = std::filesystem;
  teste::PastaTemporaria raiz;
  const auto pasta = raiz / "dados";
  const auto resguardo = lib::pasta_de_resguardo(pasta);
  fs::create_directories(pasta);
  fs::create_directories(resguardo);
  raiz.escrever(pasta / "vozelo.log", "linha antiga\n");
  raiz.escrever(pasta / "config.json", lib::texto_do_arquivo_de_config(lib::Config{}));
  const auto largo = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                     fs::perms::others_exec;
  fs::permissions(pasta, largo);
  fs::permissions(resguardo, largo);
  fs::permissions(pasta / "vozelo.log", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::others_read);
  // A folder the program makes for itself, beneath one that does not exist yet.
  const auto nova = raiz / "nova" / "dentro" / "dados";
  const Rodada r = rodar_host(raiz, pasta, {pedido("salvar_config", Valor(base::json::Objeto{{"nova", Valor(base::json::Objeto{})}}))});
  EXPECT_EQ(r.status, 0) << r.erros;
  const Rodada r2 = rodar_host(raiz, nova, {});
  EXPECT_EQ(r2.status, 0) << r2.erros;

  const auto modo = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; };
  for (const fs::path& d : {pasta, resguardo, raiz / "nova", raiz / "nova" / "dentro", nova})
    EXPECT_EQ(modo(d), fs::perms::owner_all) << d;
  std::vector<fs::path> arquivos;
  for (const fs::path& d : {pasta, resguardo, nova})
    for (const auto& e : fs::directory_iterator(d)) arquivos.push_back(e.path());
  EXPECT_GE(arquivos.size(), 5u);
  for (const fs::path& a : arquivos)
    EXPECT_EQ(modo(a), fs::perms::owner_read | fs::perms::owner_write) << a;
}

}  // namespace
}  // namespace vozelo
