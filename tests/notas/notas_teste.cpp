// The notes, the scratch text and the notepad window through the dispatcher, as the pages call them.
#include <gtest/gtest.h>

#include "apoio/mundo_do_app.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "base/arquivo.hpp"
#include "apoio/despachante_do_app.hpp"
#include "lib/despacho.hpp"
#include "app/janelas_do_app.hpp"
#include "lib/resguardo.hpp"
#include "notas/comandos.hpp"

namespace vozelo::notas {
namespace {

namespace json = base::json;
using json::Valor;

class NotasTeste : public ::testing::Test {
 protected:
  NotasTeste() : d_(agendador_, [this] { return m_.app.ler_estado(); }, &m_.app) {
    m_.com_estado();
    registrar_comandos(d_);
    m_.janelas.ao_evento([this](plataforma::Janela& j, plataforma::EventoDeJanela& e) {
      app::tratar_evento_de_janela(m_.app, j, e);
    });
  }

  lib::Resposta chamar(std::string nome, std::string_view args = "{}") {
    std::vector<lib::Resposta> respostas;
    d_.despachar({std::move(nome), *json::ler(args), false, [&](lib::Resposta r) { respostas.push_back(std::move(r)); }});
    agendador_.rodar_prontas();
    m_.aplicacao.rodar_postadas();
    EXPECT_EQ(respostas.size(), 1u);
    return respostas.empty() ? lib::Resposta(std::unexpected("sem resposta")) : respostas.front();
  }
  void escrever(std::string_view nome, const std::string& texto) { m_.raiz.escrever(m_.pasta / nome, texto); }
  std::string ler(std::string_view nome) { return m_.raiz.ler(m_.pasta / nome); }
  std::vector<plataforma::teste::JanelasFalsas::Entregue> eventos() { return m_.janelas.entregues(); }

  teste::MundoDoApp m_;
  plataforma::teste::AgendadorManual agendador_;
  teste::DespachanteDoApp d_;
};

constexpr std::string_view kSemente =
    R"([{"id":"rascunho-inicial","titulo":"","corpo":"<p>x &lt; y &amp; z</p><p>\"b\"</p><p><br></p>","fixada":false,"criada_em":"","atualizada_em":""}])";

TEST_F(NotasTeste, ListarESemear) {
  const struct {
    const char* nome;
    std::optional<std::string> notas, rascunho;
    std::string_view esperado;
  } casos[] = {
      {"nenhum arquivo", std::nullopt, std::nullopt, "[]"},
      {"lista vazia nao semeia", "[]", "texto", "[]"},
      {"sem arquivo de notas semeia", std::nullopt, "x < y & z\r\n\"b\"\n\n", kSemente},
      {"notas malformadas semeiam", "[{", "x < y & z\r\n\"b\"\n\n", kSemente},
      {"nota sem id semeia", R"([{"titulo":"t"}])", "\xEF\xBB\xBFx < y & z\r\n\"b\"\n\n", kSemente},
      {"rascunho so de linhas em branco", "nada", " \n\n\t\n", "[]"},
      {"com BOM e campos ausentes", "\xEF\xBB\xBF[{\"id\":\"n1\",\"corpo\":\"<p>c</p>\",\"outra\":1},[\"n2\",\"t\"]]", std::nullopt,
       R"([{"id":"n1","titulo":"","corpo":"<p>c</p>","fixada":false,"criada_em":"","atualizada_em":""},{"id":"n2","titulo":"t","corpo":"","fixada":false,"criada_em":"","atualizada_em":""}])"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::filesystem::remove_all(m_.pasta);
    if (c.notas) escrever("notas.json", *c.notas);
    if (c.rascunho) escrever("rascunho.md", *c.rascunho);
    EXPECT_EQ(chamar("listar_notas"), lib::Resposta(std::string(c.esperado)));
    EXPECT_EQ(ler("notas.json"), c.notas.value_or("<ausente>"));  // reading never writes
  }
}

TEST_F(NotasTeste, SalvarCortaOCorpoEOEventoLevaALista) {
  const std::string ascii(kLimiteDoCorpo + 1, 'a');
  const std::string no_meio = std::string(kLimiteDoCorpo - 1, 'b') + "é";  // 400,001 bytes, "é" across the line
  const std::string args = fmt::format(R"({{"lista":[{{"id":"1","corpo":{},"extra":true}},{{"id":"2","corpo":{},"fixada":true}}]}})",
                                       json::literal(ascii), json::literal(no_meio));
  ASSERT_EQ(chamar("salvar_notas", args), lib::Resposta("null"));

  const auto lidas = json::ler_de_texto<std::vector<Nota>>(ler("notas.json"));
  ASSERT_TRUE(lidas);
  ASSERT_EQ(lidas->size(), 2u);
  EXPECT_EQ((*lidas)[0].corpo, std::string(kLimiteDoCorpo, 'a'));
  EXPECT_EQ((*lidas)[1].corpo, std::string(kLimiteDoCorpo - 1, 'b'));
  EXPECT_TRUE((*lidas)[1].fixada);
  EXPECT_EQ(ler("notas.json"), json::texto_bonito(*lidas));
  EXPECT_EQ(m_.raiz.ler(lib::pasta_de_resguardo(m_.pasta) / "notas.json"), ler("notas.json"));

  const auto e = eventos();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].evento, "vozelo:notas");
  EXPECT_EQ(e[0].dados, json::compacto(*json::ler(args)->membro("lista")));  // uncut, as received
  EXPECT_FALSE(base::existe(m_.pasta / "sincronia.json"));                  // notes are not synchronised
}

// A save or a listing over the bytes this process last read or wrote takes the list it kept, without
// parsing megabytes again; other bytes in the file are read as they are.
TEST(NotasConhecidas, OsBytesConhecidosNaoSeLemDeNovo) {
  teste::PastaTemporaria raiz;
  const auto pasta = raiz / "dados";
  NotasConhecidas conhecidas;
  const std::vector<Nota> lista{{"1", "t", "<p>a</p>", false, "", ""}};
  ASSERT_TRUE(gravar_notas(pasta, lista, 1, &conhecidas));
  const auto gravada = carregar_notas_compartilhadas(pasta, &conhecidas);
  EXPECT_EQ(gravada.get(), carregar_notas_compartilhadas(pasta, &conhecidas).get());
  EXPECT_EQ(*gravada, lista);
  raiz.escrever(pasta / "notas.json", R"([{"id":"2"}])");
  const auto outra = carregar_notas_compartilhadas(pasta, &conhecidas);
  ASSERT_EQ(outra->size(), 1u);
  EXPECT_EQ((*outra)[0].id, "2");
  EXPECT_EQ(outra.get(), carregar_notas_compartilhadas(pasta, &conhecidas).get());
}

// The file is the list's pretty JSON, byte for byte, whatever the texts hold.
TEST_F(NotasTeste, OArquivoEOJsonBonitoDaLista) {
  const std::vector<Nota> lista{{"1", "t \"aspas\" \\ barra", "<p>a\nb\tc\x01 é 😀</p>", true, "", "2026"}, {"2", "", "", false, "c", ""}};
  for (const auto& l : {lista, std::vector<Nota>{}}) {
    const std::string args = fmt::format(R"({{"lista":{}}})", json::texto_compacto(l));
    ASSERT_EQ(chamar("salvar_notas", args), lib::Resposta("null"));
    EXPECT_EQ(ler("notas.json"), json::texto_bonito(l));
  }
}

// The Rascunho tab and the notepad both read the same note; the tab saves first, then the notepad saves a
// change made over what it read before: the tab's text stays in the file, and the event carries the joined
// list to both pages.
TEST_F(NotasTeste, SalvarSobreUmaListaAntigaGuardaOQueOOutroSalvou) {
  const std::string lida = R"([{"id":"1","corpo":"<p>texto</p>","atualizada_em":"2026-12-17T10:00:00.000Z"}])";
  ASSERT_EQ(chamar("salvar_notas", fmt::format(R"({{"lista":{}}})", lida)), lib::Resposta("null"));
  const std::string da_aba = R"([{"id":"1","corpo":"<p>texto da aba</p>","atualizada_em":"2026-12-17T10:00:02.000Z"}])";
  ASSERT_EQ(chamar("salvar_notas", fmt::format(R"({{"lista":{},"base":{}}})", da_aba, lida)), lib::Resposta("null"));
  const std::string do_bloco = R"([{"id":"1","corpo":"<p>no bloco: texto</p>","atualizada_em":"2026-12-17T10:00:03.000Z"}])";
  ASSERT_EQ(chamar("salvar_notas", fmt::format(R"({{"lista":{},"base":{}}})", do_bloco, lida)), lib::Resposta("null"));

  const auto lidas = json::ler_de_texto<std::vector<Nota>>(ler("notas.json"));
  ASSERT_TRUE(lidas);
  ASSERT_EQ(lidas->size(), 1u);
  EXPECT_EQ((*lidas)[0].corpo, "<p>no bloco: texto da aba</p>");
  EXPECT_EQ((*lidas)[0].atualizada_em, "2026-12-17T10:00:03.000Z");
  const auto e = eventos();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].dados, json::compacto(*json::ler(da_aba)));  // over the list it read: as sent
  EXPECT_EQ(e[2].dados, json::compacto(json::Conversor<std::vector<Nota>>::escrever(*lidas)));
}

TEST_F(NotasTeste, NotasIlegiveisFicamDeLadoAntesDaPrimeiraGravacao) {
  escrever("notas.json", "[{\"id\":\"perdida\"");
  escrever("rascunho.md", "semente");
  ASSERT_EQ(chamar("salvar_notas", R"({"lista":[{"id":"rascunho-inicial","corpo":"<p>semente</p>"}]})"),
            lib::Resposta("null"));
  std::vector<std::string> de_lado;
  for (const auto& f : std::filesystem::directory_iterator(m_.pasta))
    if (f.path().filename().string().starts_with("notas.json.danificado-")) de_lado.push_back(f.path().string());
  ASSERT_EQ(de_lado.size(), 1u);
  EXPECT_EQ(m_.raiz.ler(de_lado[0]), "[{\"id\":\"perdida\"");
  EXPECT_TRUE(json::ler_de_texto<std::vector<Nota>>(ler("notas.json")));

  // A readable file is simply replaced.
  ASSERT_EQ(chamar("salvar_notas", R"({"lista":[]})"), lib::Resposta("null"));
  EXPECT_EQ(ler("notas.json"), "[]");

  // Remembering what the program wrote never spares a file changed behind its back: each of these differs
  // from the bytes last written (the same length included) and still goes aside before the next save.
  for (const std::string outro : {"[{}]", "[1]", "{}"}) {
    escrever("notas.json", outro);
    ASSERT_EQ(chamar("salvar_notas", R"({"lista":[]})"), lib::Resposta("null"));
    bool guardado = false;
    for (const auto& f : std::filesystem::directory_iterator(m_.pasta))
      if (f.path().filename().string().starts_with("notas.json.danificado-"))
        guardado = guardado || m_.raiz.ler(f.path()) == outro;
    EXPECT_TRUE(guardado) << outro;
  }
}

TEST_F(NotasTeste, GravacaoQueFalhaRecusaENaoAvisa) {
  m_.raiz.escrever(m_.pasta, "um arquivo no lugar da pasta");
  const auto r = chamar("salvar_notas", R"({"lista":[{"id":"1"}]})");
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_TRUE(eventos().empty());
  EXPECT_FALSE(chamar("salvar_rascunho", R"({"texto":"x"})"));
}

TEST_F(NotasTeste, NotaSemIdERecusadaSemGravar) {
  const auto r = chamar("salvar_notas", R"({"lista":[{"titulo":"sem id"}]})");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("falta o campo `id`"), std::string::npos) << r.error();
  EXPECT_FALSE(base::existe(m_.pasta / "notas.json"));
  EXPECT_TRUE(eventos().empty());
}

TEST_F(NotasTeste, Rascunho) {
  EXPECT_EQ(chamar("ler_rascunho"), lib::Resposta(R"("")"));
  const std::string longo = std::string(kLimiteDoRascunho - 1, 'r') + "ç";
  ASSERT_EQ(chamar("salvar_rascunho", fmt::format(R"({{"texto":{}}})", json::literal(longo + "x"))), lib::Resposta("null"));
  EXPECT_EQ(ler("rascunho.md"), std::string(kLimiteDoRascunho - 1, 'r'));
  EXPECT_EQ(m_.raiz.ler(lib::pasta_de_resguardo(m_.pasta) / "rascunho.md"), ler("rascunho.md"));
  escrever("rascunho.md", "\xEF\xBB\xBFoi");
  EXPECT_EQ(chamar("ler_rascunho"), lib::Resposta(R"("oi")"));
}

// A text that itself begins with U+FEFF comes back whole, although a byte-order mark of the file is skipped.
TEST_F(NotasTeste, RascunhoQueComecaComAMarcaVoltaInteiro) {
  const std::string marca = "\xEF\xBB\xBF";
  for (const std::string& texto : {marca + "oi", marca, marca + marca + "x", std::string("oi ") + marca}) {
    ASSERT_EQ(chamar("salvar_rascunho", fmt::format(R"({{"texto":{}}})", json::literal(texto))), lib::Resposta("null"));
    EXPECT_EQ(chamar("ler_rascunho"), lib::Resposta(json::literal(texto))) << json::literal(texto);
    EXPECT_EQ(carregar_rascunho(m_.pasta), texto);
    // The backup holds the same bytes, so a draft put back from it reads the same.
    EXPECT_EQ(m_.raiz.ler(lib::pasta_de_resguardo(m_.pasta) / "rascunho.md"), ler("rascunho.md"));
  }
}

TEST_F(NotasTeste, NotepadAlternaEFecharEsconde) {
  ASSERT_EQ(chamar("notepad_abrir"), lib::Resposta("null"));
  plataforma::teste::JanelaFalsa* j = m_.janelas.falsa("notepad");
  ASSERT_NE(j, nullptr);
  const auto& a = j->atributos();
  EXPECT_EQ(a.pagina, "notepad.html");
  EXPECT_EQ(a.titulo, "Vozelo, notas");
  EXPECT_EQ(std::pair(a.largura, a.altura), std::pair(400, 520));
  EXPECT_EQ(a.largura_minima, 300);
  EXPECT_EQ(a.altura_minima, 340);
  EXPECT_TRUE(a.sem_moldura);
  EXPECT_TRUE(a.sempre_no_topo);
  EXPECT_TRUE(a.redimensionavel);
  EXPECT_EQ(j->pedidos(), std::vector<std::string>{"focar"});

  const std::vector<std::string> trazer = {"mostrar", "desminimizar", "focar", "manter_no_topo:true"};
  const auto depois = [&](std::size_t n) {
    const auto p = j->pedidos();
    return std::vector<std::string>(p.begin() + static_cast<std::ptrdiff_t>(n), p.end());
  };

  std::size_t n = j->pedidos().size();
  ASSERT_EQ(chamar("notepad_abrir"), lib::Resposta("null"));  // on screen: hidden
  EXPECT_EQ(depois(n), std::vector<std::string>{"esconder"});
  EXPECT_FALSE(j->esta_visivel());

  n = j->pedidos().size();
  chamar("notepad_abrir");  // hidden: back, on top and focused
  EXPECT_EQ(depois(n), trazer);
  EXPECT_TRUE(j->esta_visivel());

  n = j->pedidos().size();
  j->minimizar();
  chamar("notepad_abrir");  // visible but minimised: brought forward, not hidden
  EXPECT_EQ(depois(n), trazer);
  EXPECT_FALSE(j->esta_minimizada());

  // Closing it through the system only hides it.
  n = j->pedidos().size();
  const auto e = m_.janelas.disparar("notepad", {plataforma::EventoDeJanela::Tipo::pedido_de_fechar});
  EXPECT_TRUE(e.cancelar_fechamento);
  EXPECT_EQ(depois(n), std::vector<std::string>{"esconder"});
  n = j->pedidos().size();
  chamar("notepad_abrir");
  EXPECT_EQ(depois(n), trazer);
}

TEST(TextoEmHtml, LinhasEEscapes) {
  EXPECT_EQ(texto_em_html("a\r\nb\n\n"), "<p>a</p><p>b</p><p><br></p>");
  EXPECT_EQ(texto_em_html("x < y & z"), "<p>x &lt; y &amp; z</p>");
  EXPECT_EQ(texto_em_html("&lt;>"), "<p>&amp;lt;&gt;</p>");
  EXPECT_EQ(texto_em_html("  \n"), "<p><br></p>");
  EXPECT_EQ(texto_em_html(""), "");
}

}  // namespace
}  // namespace vozelo::notas
