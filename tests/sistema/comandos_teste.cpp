// The system commands through the dispatcher, as the pages call them, over the doubles of the clipboard, the
// desktop, the save dialog and the windows (under the real bar).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include "apoio/despachante_do_app.hpp"
#include "apoio/imagens.hpp"
#include "apoio/mundo_do_app.hpp"
#include "app/facilidades.hpp"
#include "app/montagem_da_barra.hpp"
#include "barra/barra.hpp"
#include "base/json.hpp"
#include "perfil/base64.hpp"
#include "perfil/decodificador.hpp"
#include "plataforma/teste/duplas.hpp"
#include "sistema/comandos.hpp"
#include "sistema/enderecos.hpp"

namespace vozelo::sistema {
namespace {

namespace json = base::json;
namespace fs = std::filesystem;
using perfil::codificar_base64;

// The path as the commands answer it: UTF-8 on every system.
std::string utf8(const fs::path& p) {
  // u8string gives UTF-8 on every platform, but as char8_t, so the units are copied into a plain
  // string. path::string() would use the native narrow encoding on Windows.
  const auto u = p.u8string();
  return {u.begin(), u.end()};
}

// Each test sends a command by name through the dispatcher and then looks at the doubles or the
// temporary folder for its effect. Member order matters: the world comes first because its folder
// is used to build the environment double, and the scheduler comes before the dispatcher that
// takes it.
class ComandosDeSistemaTeste : public ::testing::Test {
 protected:
  // The state is reached through a lambda, so it is looked up when called and not while the
  // dispatcher is being built. The doubles are already constructed when this body runs, because
  // default member initialisers come before it, and they are put in place before any command is
  // sent.
  ComandosDeSistemaTeste() : d_(agendador_, [this] { return m_.app.ler_estado(); }, &m_.app) {
    m_.com_estado();
    m_.app.plataforma.area_de_transferencia = area_;
    m_.app.plataforma.ambiente = ambiente_;
    m_.app.plataforma.dialogo = dialogo_;
    registrar_comandos(d_);
    app::registrar_comandos_do_shell(d_);
  }

  // Sends one command and drains the three queues it may pass through: the dispatcher's scheduler,
  // the background tasks, then the work posted to the application. Exactly one answer is expected.
  // With none, an error is returned in its place, so the calling test fails on a comparison and
  // does not read an empty vector.
  lib::Resposta chamar(std::string nome, const json::Valor& args) {
    std::vector<lib::Resposta> respostas;
    d_.despachar({std::move(nome), args, false, [&](lib::Resposta r) { respostas.push_back(std::move(r)); }});
    agendador_.rodar_prontas();
    m_.tarefas.rodar_prontas();
    m_.aplicacao.rodar_postadas();
    EXPECT_EQ(respostas.size(), 1u);
    return respostas.empty() ? lib::Resposta(std::unexpected("sem resposta")) : respostas.front();
  }
  lib::Resposta salvar_imagem(std::string nome, std::string b64) {
    return chamar("salvar_imagem", json::Valor(json::Objeto{{"nome", nome}, {"base64", b64}}));
  }
  // Takes any path without opening the dialog, so a test can offer one the dialog never returned.
  lib::Resposta salvar_em(const fs::path& caminho, std::string b64) {
    return chamar("salvar_imagem_em", json::Valor(json::Objeto{{"caminho", utf8(caminho)}, {"base64", b64}}));
  }
  // The save dialog as a page opens it; the dialog double answers `resposta`.
  lib::Resposta escolher(std::optional<fs::path> resposta) {
    // The answer is set before the call, because chamar runs the command to its end before
    // returning. An empty optional stands for a cancelled dialog.
    dialogo_->responder(std::move(resposta));
    return chamar("plugin:dialogo|salvar",
                  *json::ler(R"({"nome":"vozelo.png","filtros":[{"nome":"Imagem PNG","extensoes":["png"]}]})"));
  }
  // The same folder the environment double received in the fixture. A test that replaces the
  // double must not look for files here.
  fs::path downloads() const { return m_.raiz / "casa" / "Downloads"; }

  teste::MundoDoApp m_;
  plataforma::teste::AgendadorManual agendador_;
  teste::DespachanteDoApp d_;
  std::shared_ptr<plataforma::teste::AreaDeTransferenciaFalsa> area_ =
      std::make_shared<plataforma::teste::AreaDeTransferenciaFalsa>();
  std::shared_ptr<plataforma::teste::AmbienteFalso> ambiente_ =
      std::make_shared<plataforma::teste::AmbienteFalso>(m_.raiz / "casa" / "Downloads");
  std::shared_ptr<plataforma::teste::DialogoFalso> dialogo_ = std::make_shared<plataforma::teste::DialogoFalso>();
};

// Success is the JSON text null. The clipboard's own error text reaches the page unchanged.
TEST_F(ComandosDeSistemaTeste, CopiarPoeOTextoEAFalhaDaAreaEhARecusa) {
  EXPECT_EQ(chamar("copiar", json::Valor(json::Objeto{{"t", "olá"}})), "null");
  EXPECT_EQ(area_->texto(), "olá");
  // The write has to reach the clipboard from the main thread, whichever queue the command went
  // through before.
  EXPECT_EQ(area_->chamadores().back(), plataforma::Chamador::linha_principal);
  area_->falhar_escritas(1);
  EXPECT_EQ(chamar("copiar", json::Valor(json::Objeto{{"t", "x"}})), std::unexpected(std::string("recusada")));
}

TEST_F(ComandosDeSistemaTeste, CopiarImagemEntregaRgbaComLarguraEAltura) {
  if (!perfil::png_disponivel()) GTEST_SKIP() << "esta construção não decodifica PNG";
  for (const std::string& bytes : {teste::bmp(3, 2), teste::png(3, 2)}) {
    // White space around the base64 is accepted; inside it, it is refused, as the table in the
    // next test shows.
    EXPECT_EQ(chamar("copiar_imagem", json::Valor(json::Objeto{{"base64", "  " + codificar_base64(bytes) + "\n"}})),
              "null");
  }
  const auto imagens = area_->imagens();
  ASSERT_EQ(imagens.size(), 2u);
  for (const auto& i : imagens) {
    EXPECT_EQ(i.largura, 3u);
    EXPECT_EQ(i.altura, 2u);
    // Four bytes a pixel with no row padding: 3 x 2 x 4 = 24. Index 3 is then the alpha of the
    // first pixel.
    ASSERT_EQ(i.pixels.size(), 3u * 2 * 4);
    EXPECT_EQ(i.pixels[3], 0xff);  // opaque
  }
  // BMP commonly stores rows bottom up and colours as blue, green, red, unlike PNG. Equal buffers
  // show that both formats end in the same layout.
  EXPECT_EQ(imagens[0].pixels, imagens[1].pixels);
}

// The text and the bytes a page may send, and what each image command answers. `salvar_imagem_em` is called
// with a path the dialog returned, so only the bytes decide.
TEST_F(ComandosDeSistemaTeste, TextoEBytesRecusadosComOMotivo) {
  const std::string b64 = codificar_base64(teste::bmp(2, 2));
  // Base64 length is a multiple of four, so dropping two characters trips the length check, while
  // four extra = signs pass it and fail on the character. Positions count from zero: a space put
  // after eight characters is at 8. The large string is 4 x 1024 x 1024 + 1 bytes, one over the
  // limit. The 40000 x 40000 BMP has no rows either, yet answers with the pixel limit, so the
  // declared size is judged before the missing data.
  const struct {
    const char* caso;
    std::string base64;
    std::string prefixo;  // of the rejection; empty: accepted by copiar_imagem and salvar_imagem
  } casos[] = {
      {"sem o = do fim", b64.substr(0, b64.size() - 2), "imagem inválida: o texto tem"},
      {"espaço no meio", b64.substr(0, 8) + " " + b64.substr(8), "imagem inválida: caractere fora do base64 na posição 8"},
      {"alfabeto de URL", std::string("-_") + b64.substr(2), "imagem inválida: caractere fora do base64 na posição 0"},
      {"= a mais", b64 + "====", "imagem inválida: caractere fora do base64"},
      {"texto qualquer", codificar_base64("isto é um texto, não uma imagem"), "não deu pra ler a imagem: não é PNG nem BMP"},
      {"PNG que declara 60000 x 60000", codificar_base64(teste::png_que_declara(60000, 60000)),
       "não deu pra ler a imagem: 60000 × 60000 pixels passa do limite"},
      {"BMP que declara 40000 x 40000", codificar_base64(teste::bmp(40000, 40000, false)),
       "não deu pra ler a imagem: 40000 × 40000 pixels passa do limite"},
      {"BMP sem as linhas", codificar_base64(teste::bmp(8, 8, false)), "não deu pra ler a imagem: o BMP está danificado"},
      {"mais de 4 MiB", codificar_base64(std::string(4'194'305, 'x')), "imagem inválida: a imagem passa de 4194304 bytes"},
      {"BMP aparado", "\t" + b64 + " \r\n", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // A build without the PNG decoder refuses every PNG before reading its size.
    if (!perfil::png_disponivel() && std::string_view(c.caso).starts_with("PNG")) continue;
    // Both commands get the same text and must give the same reason, which keeps their checks from
    // drifting apart.
    const auto copiado = chamar("copiar_imagem", json::Valor(json::Objeto{{"base64", c.base64}}));
    const auto salvo = salvar_imagem("cartao.bmp", c.base64);
    if (c.prefixo.empty()) {
      EXPECT_TRUE(copiado.has_value());
      EXPECT_TRUE(salvo.has_value());
      continue;
    }
    ASSERT_FALSE(copiado.has_value());
    EXPECT_TRUE(copiado.error().starts_with(c.prefixo)) << copiado.error();
    ASSERT_FALSE(salvo.has_value());
    EXPECT_EQ(salvo.error(), copiado.error());
  }
  // One row is accepted, so one image on the clipboard and one file in Downloads prove that the
  // refused rows left nothing behind.
  EXPECT_EQ(area_->imagens().size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads()), fs::directory_iterator()), 1);
}

TEST_F(ComandosDeSistemaTeste, SalvarImagemLimpaONomeENuncaSubstitui) {
  const std::string bytes = teste::bmp(2, 2);
  const std::string b64 = codificar_base64(bytes);
  // The rows share one folder and depend on their order: the second creates vozelo.png, so the
  // later names with nothing usable become vozelo-2.png and vozelo-3.png. Separators, spaces and
  // control characters are dropped while accented letters, dots, hyphens and underscores stay.
  // That is how ../../cartao.png becomes the single file name ....cartao.png inside Downloads.
  const struct {
    std::string nome;
    std::string arquivo;
  } casos[] = {
      {"../../cartao.png", "....cartao.png"},
      {"/\\:*?<>|", "vozelo.png"},
      {"Ação de março.png", "Açãodemarço.png"},
      {"..", "vozelo-2.png"},  // a second "vozelo.png" takes the first free name
      {"", "vozelo-3.png"},
      {"a\tb\nc_d-e", "abc_d-e"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto r = salvar_imagem(c.nome, b64);
    ASSERT_TRUE(r.has_value()) << r.error();
    const fs::path esperado = downloads() / fs::path(std::u8string(c.arquivo.begin(), c.arquivo.end()));
    // The answer is the full path as a JSON string, so the page learns the name really used.
    EXPECT_EQ(*r, json::literal(utf8(esperado)));
    // The bytes are written as received, here a BMP even under a .png name.
    EXPECT_EQ(m_.raiz.ler(esperado), bytes);
  }
  // The user's own file must survive. With no extension the number goes at the end, foto-2,
  // whereas vozelo-2.png has it before the dot.
  m_.raiz.escrever(downloads() / "foto", "meu");
  EXPECT_EQ(salvar_imagem("foto", b64), json::literal(utf8(downloads() / "foto-2")));
  EXPECT_EQ(m_.raiz.ler(downloads() / "foto"), "meu");
}

TEST_F(ComandosDeSistemaTeste, SalvarImagemSemPastaDoUsuarioOuSemPoderEscrever) {
  const std::string b64 = codificar_base64(teste::bmp(2, 2));
  // This double is built without a folder, so the command has nowhere to save and must say so.
  m_.app.plataforma.ambiente = std::make_shared<plataforma::teste::AmbienteFalso>();
  EXPECT_EQ(salvar_imagem("x.png", b64), std::unexpected(std::string("não achei a pasta do usuário")));
  // Downloads is a file: the folder cannot be made and the write says why.
  m_.raiz.escrever(m_.raiz / "arquivo", "x");
  m_.app.plataforma.ambiente = std::make_shared<plataforma::teste::AmbienteFalso>(m_.raiz / "arquivo");
  // Only the start of the message is fixed; what follows depends on the system.
  const auto r = salvar_imagem("x.png", b64);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("não deu pra salvar: ")) << r.error();
}

TEST_F(ComandosDeSistemaTeste, SalvarImagemEmSoNoCaminhoQueOJanelaDeSalvarDeuESoPng) {
  if (!perfil::png_disponivel()) GTEST_SKIP() << "esta construção não decodifica PNG";
  const std::string png = teste::png(4, 4);
  const fs::path escolhido = m_.raiz / "cartao.png";
  const fs::path outro = m_.raiz / "outro.png";

  // The picture is valid, so the refusal comes from the path alone: no dialog has returned it yet.
  EXPECT_EQ(salvar_em(escolhido, codificar_base64(png)),
            std::unexpected(std::string("não deu pra salvar: esse caminho não veio da janela de salvar")));
  EXPECT_FALSE(fs::exists(escolhido));

  EXPECT_EQ(escolher(std::nullopt), "null");  // cancelled: nothing is recorded
  EXPECT_EQ(escolher(escolhido), json::literal(utf8(escolhido)));
  // The cancelled dialog counts as a question too, so the one with the chosen path is at index 1.
  // The page sends the bare extension png and the dialog receives the pattern *.png.
  ASSERT_EQ(dialogo_->perguntas().size(), 2u);
  EXPECT_EQ(dialogo_->perguntas()[1].nome_sugerido, "vozelo.png");
  ASSERT_EQ(dialogo_->perguntas()[1].filtros.size(), 1u);
  EXPECT_EQ(dialogo_->perguntas()[1].filtros[0].nome, "Imagem PNG");
  EXPECT_EQ(dialogo_->perguntas()[1].filtros[0].padroes, std::vector<std::string>{"*.png"});

  // The order of the rows matters. Three bad pictures are refused on the chosen path and the last
  // row still succeeds there, so a refusal does not use up the dialog's permission. The path must
  // match as it was given: adding a "." component names the same file but is refused. A PNG with a
  // believable header and no complete image is refused as well, so reading the declared size is
  // not enough.
  const struct {
    const char* caso;
    fs::path caminho;
    std::string bytes;
    std::string resposta;  // "null" or the rejection
  } casos[] = {
      {"BMP no caminho escolhido", escolhido, teste::bmp(2, 2), "imagem inválida: não é um PNG"},
      {"PNG que só declara", escolhido, teste::png_que_declara(4, 4), "imagem inválida: o PNG está danificado ou incompleto"},
      {"PNG gigante", escolhido, teste::png_que_declara(60000, 60000), "imagem inválida: 60000 × 60000 pixels passa do limite"},
      {"outro caminho", outro, png, "não deu pra salvar: esse caminho não veio da janela de salvar"},
      {"o mesmo caminho dito de outro jeito", m_.raiz / "." / "cartao.png", png,
       "não deu pra salvar: esse caminho não veio da janela de salvar"},
      {"PNG no caminho escolhido", escolhido, png, "null"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const auto r = salvar_em(c.caminho, codificar_base64(c.bytes));
    if (c.resposta == "null")
      EXPECT_EQ(r, "null");
    else
      EXPECT_EQ(r, std::unexpected(c.resposta));
  }
  EXPECT_EQ(m_.raiz.ler(escolhido), png);
  EXPECT_FALSE(fs::exists(outro));
#ifndef _WIN32
  // A picture to share: as readable as the user's other files (0644 under the usual umask), not 0600.
  const auto mascara = ::umask(022);
  ::umask(mascara);
  // The umask can only be read by setting it, hence the pair of calls above that puts it back.
  // With 022 the expected mode is 0644; with 077 it is 0600.
  EXPECT_EQ(fs::status(escolhido).permissions() & fs::perms::all,
            static_cast<fs::perms>(0644 & ~static_cast<unsigned>(mascara)));
#endif
}

TEST_F(ComandosDeSistemaTeste, SalvarImagemEmNaoCriaPasta) {
  if (!perfil::png_disponivel()) GTEST_SKIP() << "esta construção não decodifica PNG";
  // The dialog approves a path whose folder does not exist. The save must fail and leave the
  // folder missing.
  const fs::path escolhido = m_.raiz / "sumiu" / "cartao.png";
  ASSERT_EQ(escolher(escolhido), json::literal(utf8(escolhido)));
  const auto r = salvar_em(escolhido, codificar_base64(teste::png(2, 2)));
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("não deu pra salvar: ")) << r.error();
  EXPECT_FALSE(fs::exists(m_.raiz / "sumiu"));
}

TEST_F(ComandosDeSistemaTeste, AbrirUrlSoDentroDaLista) {
  const auto& lista = sistema::enderecos_permitidos();
  // The rows below index this list up to 3, so a change in its size stops the test here.
  ASSERT_EQ(lista.size(), 4u);
  std::string maiusculas = lista[0];
  // The cast to unsigned char is required: toupper has undefined behaviour for negative char
  // values.
  for (char& c : maiusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The final slash is what closes the host name. Without it the text could go on as a longer
  // host, or become the user part before an @, and still begin with the same characters.
  std::string sem_barra = lista[2].substr(0, lista[2].size() - 1);
  // Matching is an exact, case-sensitive prefix test on the whole text. White space is refused
  // anywhere, even after a good prefix.
  const struct {
    std::string url;
    bool abre;
  } casos[] = {
      {lista[0], true},
      {lista[1] + "precos?plano=anual#topo", true},
      {lista[3] + "vozelo.app/", true},
      {maiusculas, false},
      {sem_barra, false},
      {sem_barra + ".evil.example/", false},
      {sem_barra + "@evil.example/", false},
      {"http" + lista[0].substr(5), false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"", false},
      {" " + lista[0], false},
      {lista[0] + "a b", false},
      {lista[0] + "a\nb", false},
  };
  std::vector<std::string> esperados;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.url);
    const auto r = chamar("abrir_url", json::Valor(json::Objeto{{"url", c.url}}));
    if (c.abre) {
      EXPECT_EQ(r, "null");
      esperados.push_back(c.url);
    } else {
      EXPECT_EQ(r, std::unexpected(std::string("endereço fora da lista")));
    }
  }
  // Compares the whole list in order, which also shows that no refused address reached the system.
  EXPECT_EQ(ambiente_->abertos(), esperados);

  // An address on the list can still fail to open, and the system's reason is then the answer.
  ambiente_->falhar("nenhum programa abre https");
  EXPECT_EQ(chamar("abrir_url", json::Valor(json::Objeto{{"url", lista[0]}})),
            std::unexpected(std::string("nenhum programa abre https")));
}

// A prefix needs https, a host and one closing slash, with nothing else: no path after the host,
// no user and no port.
TEST(EnderecosPermitidosTeste, SoPrefixosSegurosComHostEBarra) {
  const struct {
    const char* prefixo;
    bool aceito;
  } casos[] = {
      {"https://site.example/", true},  {"https://site.example", false}, {"http://site.example/", false},
      {"https:///", false},             {"https://a/b/", false},        {"https://user@site.example/", false},
      {"https://site.example:8080/", false},
  };
  for (const auto& c : casos) EXPECT_EQ(sistema::prefixo_bem_formado(c.prefixo), c.aceito) << c.prefixo;
}

TEST_F(ComandosDeSistemaTeste, OnboardingLiberaForaECriaABarraSoComElaLigada) {
  nucleo::AppState& estado = *m_.app.ler_estado();
  // Building the bar makes no window by itself; the first check for one below still finds none.
  estado.barra = app::montar_barra(m_.app, estado);
  ASSERT_NE(estado.barra, nullptr);

  // Dictation is released even with the bar turned off; the setting decides only whether the
  // window appears.
  estado.config.com([](lib::Config& c) { c.barra_ligada = false; });
  EXPECT_EQ(chamar("onboarding_libera_fora", json::Valor(json::Objeto{})), "null");
  EXPECT_TRUE(estado.liberado_fora.load());
  EXPECT_EQ(m_.janelas.falsa("barra"), nullptr);

  // The same command may be called again after the release, and now it creates the window and
  // shows it.
  estado.config.com([](lib::Config& c) { c.barra_ligada = true; });
  EXPECT_EQ(chamar("onboarding_libera_fora", json::Valor(json::Objeto{})), "null");
  plataforma::teste::JanelaFalsa* janela = m_.janelas.falsa("barra");
  ASSERT_NE(janela, nullptr);
  EXPECT_TRUE(janela->esta_visivel());

  // A window that cannot be made is logged and nothing is shown.
  ASSERT_TRUE(janela->destruir().has_value());
  // The earlier window is destroyed first, so this call has to create one and meets the refusal.
  // The page still gets null, because the release itself does not depend on the window.
  m_.janelas.recusar_criacoes("sem tela");
  testing::internal::CaptureStderr();
  EXPECT_EQ(chamar("onboarding_libera_fora", json::Valor(json::Objeto{})), "null");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[barra] nao consegui criar a janela\n");
  EXPECT_EQ(m_.janelas.falsa("barra"), nullptr);
}

// A program without a bar still releases dictation and answers.
TEST_F(ComandosDeSistemaTeste, OnboardingLiberaForaSemBarra) {
  // The setting is on but no bar was built into the state, so the command has to cope with its
  // absence.
  nucleo::AppState& estado = *m_.app.ler_estado();
  estado.config.com([](lib::Config& c) { c.barra_ligada = true; });
  EXPECT_EQ(chamar("onboarding_libera_fora", json::Valor(json::Objeto{})), "null");
  EXPECT_TRUE(estado.liberado_fora.load());
  EXPECT_EQ(m_.janelas.falsa("barra"), nullptr);
}

}  // namespace
}  // namespace vozelo::sistema
