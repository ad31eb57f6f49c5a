/*
 * Checks how the settings travel between memory and "config.json": the exact bytes written, the
 * copy kept beside them, what is accepted when reading, and which old values are replaced. Most
 * tests put a raw text in a temporary folder, load it, and then look at both the loaded settings
 * and the file. The second look matters, because loading may rewrite the file, and must do so only
 * when a value was migrated. The hotkey check is passed in by the caller, so the loader depends on
 * it only as an argument.
 */
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "hotkey/combinacao.hpp"
#include "lib/config.hpp"
#include "lib/resguardo.hpp"

namespace vozelo::lib {
namespace {

namespace fs = std::filesystem;

// The exact bytes of "config.json" with every default: keys in declared order, two-space indent, no final
// line break.
constexpr std::string_view kArquivoPadrao = R"({
  "modelo_stt": "whisper-large-v3-turbo",
  "modelo_limpeza": "openai/gpt-oss-20b",
  "atalho": "Win+Alt",
  "modo": "prompt",
  "modo_automatico": false,
  "sugeriu_automatico": false,
  "abas_vistas": [],
  "convite_feedback_visto": false,
  "convite_instagram_visto": false,
  "atalho_modo": "",
  "tema": "escuro",
  "vocabulario": "WhatsApp, Instagram, YouTube, TikTok, LinkedIn, Gmail, Excel, PDF",
  "limpeza_ligada": true,
  "som_ligado": true,
  "pausar_musica": true,
  "microfone": "",
  "onboarding_visto": false,
  "nota_vista": "",
  "instalacao": "",
  "barra_ligada": true,
  "barra_sempre": true,
  "barra_ancora": "rodape",
  "barra_x": 0,
  "barra_y": 0
})";

// The folder exists but the file does not, until a test writes it.
class ConfigArquivo : public ::testing::Test {
 protected:
  teste::PastaTemporaria raiz;
  // Each path is built from the member above it, so the order of these three declarations must
  // stay.
  fs::path dados = raiz / "app.vozelo.desktop";
  fs::path arquivo = dados / "config.json";
  void SetUp() override { fs::create_directories(dados); }
  void por(const std::string& texto) { raiz.escrever(arquivo, texto); }
};

// Loading is not a reason to create the file: a missing one gives the defaults and stays missing.
TEST_F(ConfigArquivo, SemArquivoPadroesENadaEscrito) {
  EXPECT_EQ(carregar_config(dados, hotkey::validar_atalho), config_padrao());
  EXPECT_FALSE(fs::exists(arquivo));
}

TEST_F(ConfigArquivo, ArquivoEscritoByteAByteComCopia) {
  Config c = config_padrao();
  ASSERT_TRUE(gravar_config(dados, c));
  EXPECT_EQ(raiz.ler(arquivo), kArquivoPadrao);
  EXPECT_EQ(raiz.ler(pasta_de_resguardo(dados) / "config.json"), kArquivoPadrao);

  c.abas_vistas = {"ditado", "estilos"};
  c.tema = "cl\"aro\nç";
  // The lowest 32-bit value, to show that it survives the round trip.
  c.barra_x = -2147483648;
  ASSERT_TRUE(gravar_config(dados, c));
  const std::string texto = raiz.ler(arquivo);
  // A list with entries takes one line for each, indented by four spaces, while an empty one stays
  // "[]". In texts, quotes and line breaks are escaped and accented letters are written as they
  // are.
  EXPECT_NE(texto.find("  \"abas_vistas\": [\n    \"ditado\",\n    \"estilos\"\n  ],\n"), std::string::npos);
  EXPECT_NE(texto.find(R"("tema": "cl\"aro\nç",)"), std::string::npos);
  EXPECT_EQ(ler_config_de_texto(texto).value(), c);
}

TEST_F(ConfigArquivo, LeiturasQueSeguemOsPadroesSemReescrever) {
  struct Caso {
    std::string texto;
    std::string tema;
  };
  // The theme tells the two outcomes apart: "claro" means the text was read, "escuro" that the
  // defaults were used. One bad field discards the whole file, not just that field, and so does a
  // repeated key, even with equal values. 2147483648 is one above the 32-bit maximum. Unknown keys
  // are ignored. An array is read by position, with the theme in the eleventh place.
  const std::vector<Caso> casos = {
      {"\xEF\xBB\xBF", "escuro"},                           // only the mark: unreadable
      {"\xEF\xBB\xBF{\"tema\":\"claro\"}", "claro"},        // mark dropped
      {"{\"tema\":\"claro\"}", "claro"},
      {"{\"tema\":\"claro\",\"desconhecida\":[1,{}]}", "claro"},
      {"{\"tema\":\"claro\",\"tema\":\"claro\"}", "escuro"},
      {"{\"tema\":\"claro\",\"barra_x\":1.5}", "escuro"},
      {"{\"tema\":\"claro\",\"barra_x\":2147483648}", "escuro"},
      {"{\"tema\":\"claro\",\"som_ligado\":\"true\"}", "escuro"},
      {"{\"tema\":\"claro\",\"microfone\":null}", "escuro"},
      {"{\"tema\":\"claro\"} x", "escuro"},
      {"{} \n\r\t ", "escuro"},
      {"[\"a\",\"b\",\"Win+Alt\",\"m\",true,false,[],false,false,\"\",\"claro\"]", "claro"},
      {"[" + std::string(24 * 5, ' ') + "]", "escuro"},
      {"\"texto\"", "escuro"},
  };
  for (const Caso& c : casos) {
    por(c.texto);
    const Config lido = carregar_config(dados, hotkey::validar_atalho);
    EXPECT_EQ(lido.tema, c.tema) << c.texto;
    // Unreadable text also stays on disk as it was, so the user's file is not lost to the
    // defaults.
    EXPECT_EQ(raiz.ler(arquivo), c.texto) << "rewritten: " << c.texto;
  }
}

TEST_F(ConfigArquivo, ListaMaisLongaQue24EIlegivel) {
  // 24 values, one for each key in declared order, so the final 1 and 2 are barra_x and barra_y. A
  // 25th makes the whole list unreadable.
  std::string lista = "[\"a\",\"b\",\"Win+Alt\",\"m\",true,false,[],false,false,\"\",\"claro\",\"v\",true,true,true,"
                      "\"\",false,\"\",\"\",true,true,\"livre\",1,2";
  EXPECT_EQ(ler_config_de_texto(lista + "]").value().barra_y, 2);
  EXPECT_FALSE(ler_config_de_texto(lista + ",3]").has_value());
}

TEST_F(ConfigArquivo, MigracoesReescrevemOArquivoComAs24Chaves) {
  struct Caso {
    std::string modelo, atalho, modelo_lido, atalho_lido;
    bool reescreve;
  };
  const std::string novo = "openai/gpt-oss-20b";
  // Model names are compared exactly, so a leading space or a capital letter keeps an old name in
  // place, while a blank one is replaced. A hotkey that fails the check becomes "Win+Alt"; "F05"
  // passes and keeps its spelling.
  for (const Caso& c : {Caso{"mixtral-8x7b-32768", "Win+Alt", novo, "Win+Alt", true},
                        Caso{"llama-3.1-8b-instant", "ctrl+shift+d", novo, "ctrl+shift+d", true},
                        Caso{"   ", "Win+Alt", novo, "Win+Alt", true},
                        Caso{" mixtral-8x7b-32768", "Win+Alt", " mixtral-8x7b-32768", "Win+Alt", false},
                        Caso{"Gemma-7b-it", "F05", "Gemma-7b-it", "F05", false},
                        Caso{"x", "a", "x", "Win+Alt", true},
                        Caso{"x", "f+5", "x", "Win+Alt", true}}) {
    por("{\"modelo_limpeza\":\"" + c.modelo + "\",\"atalho\":\"" + c.atalho + "\",\"tema\":\"claro\"}");
    const Config lido = carregar_config(dados, hotkey::validar_atalho);
    EXPECT_EQ(lido.modelo_limpeza, c.modelo_lido);
    EXPECT_EQ(lido.atalho, c.atalho_lido);
    EXPECT_EQ(lido.tema, "claro");
    const std::string escrito = raiz.ler(arquivo);
    if (c.reescreve) {
      EXPECT_EQ(escrito, texto_do_arquivo_de_config(lido)) << c.modelo << " " << c.atalho;
    } else {
      // The test writes its text on a single line and the program writes one key per line, so a
      // line break is proof of a rewrite.
      EXPECT_EQ(escrito.find('\n'), std::string::npos) << "rewritten: " << c.modelo << " " << c.atalho;
    }
  }
}

TEST_F(ConfigArquivo, EscritaQueFalhaDevolveOTextoESemCopia) {
  raiz.escrever(raiz / "arquivo", "x");
  // A folder below a regular file cannot be created. The failure comes back as a text in the
  // result, not as an exception.
  const fs::path impossivel = raiz / "arquivo" / "dados";
  const auto r = gravar_config(impossivel, config_padrao());
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
}

TEST(ConfigComando, SerializacaoCompactaEArgumento) {
  const std::string compacto = serializar_config(config_padrao());
  // "WhatsApp," has nine characters, so the first space of the whole text must be the one right
  // after it, inside a value.
  EXPECT_EQ(compacto.find_first_of(" \n"), compacto.find("WhatsApp, ") + 9);  // only spaces inside texts
  EXPECT_TRUE(compacto.starts_with(R"({"modelo_stt":"whisper-large-v3-turbo","modelo_limpeza":)"));
  EXPECT_TRUE(compacto.ends_with(R"("barra_ancora":"rodape","barra_x":0,"barra_y":0})"));
  const auto valor = base::json::ler(R"({"tema":"claro","barra_y":-7})");
  const auto c = desserializar_config(*valor);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->barra_y, -7);
  // Keys left out take their defaults, while a value of the wrong type, such as 1 for a boolean,
  // is refused.
  EXPECT_EQ(c->modo, "prompt");
  EXPECT_FALSE(desserializar_config(*base::json::ler(R"({"onboarding_visto":1})")).has_value());
}

}  // namespace
}  // namespace vozelo::lib
