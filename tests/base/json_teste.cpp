/*
 * Pins down which texts the JSON reader accepts, how values are written back, and how structs are
 * filled from JSON and turned into it. The reader gives a value or an error text, and the compact
 * and indented writers turn a value into text again. For structs, a field description drives both
 * directions, so one list fixes names, order and the treatment of missing values. The descriptions
 * stand between the two unnamed namespaces because a specialisation must be declared in a
 * namespace that encloses its template, and before the tests that use it.
 */
#include <gtest/gtest.h>

#include "base/utf8.hpp"

#include "base/json.hpp"
#include "base/registro.hpp"

namespace vozelo::base::json {
namespace {

// Holds one field for each rule: a plain text, an integer whose default isn't zero, an optional
// written as null, a list, and an optional that is left out. The comparison lets tests check a
// whole item at once.
struct Item {
  std::string nome;
  std::int32_t n = 7;
  std::optional<std::string> obs;
  std::vector<std::string> tags;
  std::optional<double> peso;
  bool operator==(const Item&) const = default;
};

// Adds nesting: a list of described structs, an optional one, and a pair, which is read from a
// two-item array. The 8-bit half of the pair gives a narrow range to test.
struct Caixa {
  std::vector<Item> itens;
  std::optional<Item> destaque;
  std::pair<std::string, std::uint8_t> par{"a", 1};
};

}  // namespace

// The order of the fields is the order in which keys are written, and also the position of each
// value when an item comes as an array. Reordering them changes both.
template <>
struct Descricao<Item> {
  static constexpr bool aceita_lista = true;
  static constexpr auto campos = std::tuple{campo("nome", &Item::nome), campo("n", &Item::n),
                                            campo("obs", &Item::obs), campo("tags", &Item::tags),
                                            campo_omissivel("peso", &Item::peso)};
};
// No array form is declared here, so an array in place of this object is refused.
template <>
struct Descricao<Caixa> {
  static constexpr auto campos = std::tuple{campo("itens", &Caixa::itens), campo("destaque", &Caixa::destaque),
                                            campo("par", &Caixa::par)};
};

namespace {

// The reader takes exactly one value with blanks around it. Repeated keys are refused inside
// nested objects too, and a byte order mark isn't skipped.
TEST(Json, LeituraEstritaRecusaOQueNaoEJsonDeUmValor) {
  for (const char* ruim : {"", "   ", "{} x", "{\"a\":1,\"a\":2}", "[1,]", "{'a':1}", "01", "\xEF\xBB\xBF{}",
                           "[1] [2]", "nul", "{\"a\":{\"b\":1,\"b\":1}}"}) {
    EXPECT_FALSE(ler(ruim).has_value()) << ruim;
  }
  EXPECT_TRUE(ler(" \t\r\n{} \n ").has_value());
}

// The spelling decides the type, not the value: "5" is an integer while "5.0" and "5e0" are reals.
TEST(Json, InteirosSeDistinguemDeFracoesPeloToken) {
  EXPECT_EQ(ler("5")->tipo(), Tipo::inteiro);
  EXPECT_EQ(ler("-0")->tipo(), Tipo::inteiro);
  for (const char* real : {"5.0", "5e0", "5E1", "-1.5"}) EXPECT_EQ(ler(real)->tipo(), Tipo::real) << real;
  EXPECT_EQ(ler("18446744073709551615")->inteiro()->como_u64(), 18446744073709551615ull);
  EXPECT_EQ(ler("-9223372036854775808")->inteiro()->como_i64(), INT64_MIN);
  // Thirty digits fit no 64-bit integer. Reading still succeeds, and the number is flagged as
  // exceeding the range.
  const auto enorme = ler("123456789012345678901234567890");
  ASSERT_TRUE(enorme);
  EXPECT_TRUE(enorme->inteiro() && enorme->inteiro()->excede);
}

// The limit is inclusive: 128 open brackets pass and 129 fail with the limit named in the error.
TEST(Json, ProfundidadeLimitadaA128Niveis) {
  EXPECT_TRUE(ler(std::string(128, '[') + std::string(128, ']')).has_value());
  const auto fundo = ler(std::string(129, '[') + std::string(129, ']'));
  ASSERT_FALSE(fundo);
  EXPECT_NE(fundo.error().find("128"), std::string::npos);
  EXPECT_FALSE(ler(std::string(100000, '[')).has_value());  // no stack exhaustion
}

TEST(Json, Utf8InvalidoViraSubstitutoEOEscritorNuncaFalha) {
  // The byte FF and the unfinished C3 each become one replacement character. The "(" that follows
  // isn't part of a sequence, so it is kept.
  const auto v = ler("\"a\xFF\xC3(b\"");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v->texto(), "a\xEF\xBF\xBD\xEF\xBF\xBD(b");
  // Text that never went through the reader is made valid on the way out, too.
  EXPECT_EQ(compacto(Valor(std::string("x\xFFy"))), "\"x\xEF\xBF\xBDy\"");
}

// The hard cases: each text either reads and writes back as `saida`, or is refused with `saida` in its
// error text.
TEST(Json, CasosDificeisDeConformidade) {
  struct Caso {
    std::string texto;
    bool le;
    std::string saida;
  };
  // Some pairs are easy to mix up: "-0" is written "0" but "-0.0" keeps its sign, and 1e999 is
  // refused while 1e-999 becomes 0.0. Huge integers keep their digits. Texts with a null byte are
  // given an explicit length, as a string built from a plain literal would end at that byte.
  const Caso casos[] = {
      {std::string(100000, '[') + std::string(100000, ']'), false, "além de 128 níveis"},
      {R"("\ud83d\ude00")", true, "\"😀\""},
      {R"("\ud83d")", false, "par substituto incompleto"},
      {R"("\ude00x")", false, "par substituto incompleto"},
      {R"("\ud83d\u0041")", false, "par substituto incompleto"},
      {"\"\xC0\xAF\"", true, "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},        // overlong '/'
      {"\"\xED\xA0\x80\"", true, "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // raw surrogate
      {"\"a\xE2\x82\"", true, "\"a\xEF\xBF\xBD\""},                     // truncated sequence
      {"NaN", false, "valor desconhecido"},
      {"[Infinity]", false, "valor desconhecido"},
      {"-Infinity", false, "número mal escrito"},
      {"012", false, "sobra texto depois do valor"},
      {"-0", true, "0"},
      {"-0.0", true, "-0.0"},
      {"1e999", false, "número fora do alcance"},
      {"-1e999", false, "número fora do alcance"},
      {"1e-999", true, "0.0"},
      {"[123456789012345678901234567890,-98765432109876543210987]", true,
       "[123456789012345678901234567890,-98765432109876543210987]"},
      {"[1,]", false, "sintaxe inválida"},
      {R"({"a":1,})", false, "sintaxe inválida"},
      {"[1]//x", false, "valor desconhecido"},
      {"/*x*/[1]", false, "valor desconhecido"},
      {"\xEF\xBB\xBF[1]", false, "marca de ordem de bytes"},
      {R"({"a":1,"a":1})", false, "chave repetida \"a\""},
      {std::string("[1]\0lixo", 8), false, "posição 3: byte nulo"},
      {std::string("{\"cmd\":\"ler_config\"}\0{", 22), false, "byte nulo"},
      {std::string("\"a\0b\"", 5), false, "posição 2: byte nulo"},
      {R"("a\u0000b")", true, R"("a\u0000b")"},
      {"\"\x01\"", false, "caractere de controle"},
      {R"("\x")", false, "escape desconhecido"},
      {R"("\u12")", false, "quatro dígitos"},
      {"\"aberto", false, "aspas de fechamento"},
      {"[", false, "acabou antes do fim"},
  };
  for (const Caso& c : casos) {
    const auto r = ler(c.texto);
    // Cutting the label at 40 bytes keeps a failure message readable when the input has 200,000
    // brackets.
    const std::string rotulo = std::string(cortar_em_bytes(c.texto, 40));
    ASSERT_EQ(r.has_value(), c.le) << rotulo << " -> " << (r ? compacto(*r) : r.error());
    if (r) {
      EXPECT_EQ(compacto(*r), c.saida) << rotulo;
    } else {
      EXPECT_NE(r.error().find(c.saida), std::string::npos) << rotulo << " -> " << r.error();
      EXPECT_TRUE(utf8_valido(r.error())) << rotulo;
      EXPECT_EQ(r.error().find("json.exception"), std::string::npos) << r.error();
    }
  }
  // A too-large integer is never a field's value, however optional the field.
  const auto grande = ler_de_texto<Item>(R"({"nome":"a","n":123456789012345678901234567890})");
  ASSERT_FALSE(grande);
  EXPECT_NE(grande.error().find("fora do intervalo"), std::string::npos) << grande.error();
  EXPECT_FALSE(ler_de_texto<Item>(R"({"nome":"a","peso":1e999})"));
}

// Error texts are ours, valid UTF-8 and short, whatever the input: the token where reading stopped is cut
// on a character boundary and marked as cut.
TEST(Json, TextosDeErroValidosECurtos) {
  // An unclosed string of a million characters and a repeated key of 100,000 test that the error
  // quotes a piece of the input and not all of it.
  const std::string enorme_aberto = "\"" + std::string(1'000'000, 'x');
  const std::string chave_enorme = "{\"" + std::string(100'000, 'k') + "\":1,\"" + std::string(100'000, 'k') + "\":2}";
  for (const std::string& ruim :
       {std::string("{\"cmd\":\xC3\xA9}"), std::string("\xFF"), std::string("[\xF0\x9F\x98\x80"),
        std::string("\xF0\x9F\x98\x80"), std::string("{\"a\":tru\xC3\xA9}"), std::string("[1,\xE2\x82]"),
        std::string("[\"") + std::string(300, 'a') + "\xC3\xA9" + std::string(300, 'b'), enorme_aberto, chave_enorme}) {
    const auto r = ler(ruim);
    ASSERT_FALSE(r);
    EXPECT_TRUE(utf8_valido(r.error())) << r.error();
    // The bound is in bytes and covers the whole message, including the quoted piece.
    EXPECT_LT(r.error().size(), 400u) << r.error().substr(0, 100);
    EXPECT_TRUE(r.error().starts_with("JSON inválido na posição ") || r.error().starts_with("chave repetida"))
        << r.error();
    EXPECT_EQ(r.error().find("BOM"), std::string::npos) << r.error();
    EXPECT_EQ(r.error().find("last read"), std::string::npos) << r.error();
  }
  // The ellipsis before the closing mark tells the user that the quoted token was cut.
  EXPECT_NE(ler(enorme_aberto).error().find("x…»"), std::string::npos);
  EXPECT_EQ(ler("\xFF").error(), "JSON inválido na posição 0: valor desconhecido perto de «\xEF\xBF\xBD»");
}

TEST(Json, EscritaCompactaEBonitaNaOrdemDasChaves) {
  // Keys come out in the order they were added, not sorted: z, a, m, o. In the indented form,
  // empty lists and objects stay on one line.
  Valor v;
  v.por("z", 1).por("a", Lista{}).por("m", Lista{Valor("x"), Valor(2.5)}).por("o", Objeto{});
  EXPECT_EQ(compacto(v), R"({"z":1,"a":[],"m":["x",2.5],"o":{}})");
  EXPECT_EQ(bonito(v), "{\n  \"z\": 1,\n  \"a\": [],\n  \"m\": [\n    \"x\",\n    2.5\n  ],\n  \"o\": {}\n}");
  EXPECT_EQ(compacto(Valor("aspas \" barra \\ \n \x01 ç")), R"("aspas \" barra \\ \n \u0001 ç")");
  // A whole real keeps its ".0", so reading it back gives a real and not an integer.
  EXPECT_EQ(compacto(Valor(3.0)), "3.0");
  // Widening the float 1.1 to double exposes its rounding, and the writer shows the double it was
  // given, not "1.1".
  EXPECT_EQ(compacto(Valor(static_cast<double>(1.1f))), "1.100000023841858");
}

// Unknown keys are skipped whatever they hold, the missing integer keeps its default of 7, and
// null is accepted for the optional text.
TEST(Registro, LeObjetoComPadroesChavesDesconhecidasENuloSoNosOpcionais) {
  const auto item = ler_de_texto<Item>(R"({"extra":[1,{"x":2}],"nome":"a","obs":null,"tags":["t"]})");
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(*item, (Item{"a", 7, std::nullopt, {"t"}, std::nullopt}));

  struct Caso {
    const char* texto;
    const char* trecho_do_erro;
  };
  // Null is refused for a required text, 1.0 for an integer, and 2147483648 is one past the 32-bit
  // maximum. The last case has six values for five fields. Each error must carry the name,
  // position or reason that locates the problem.
  for (const Caso& c : {Caso{R"({"nome":null})", "`nome`"}, Caso{R"({"n":1.0})", "`n`"},
                        Caso{R"({"n":2147483648})", "fora do intervalo"}, Caso{R"({"tags":[1]})", "item 0"},
                        Caso{R"("texto")", "esperava um objeto ou uma lista"},
                        Caso{R"(["a",1,null,[],null,"sobra"])", "lista longa demais"}}) {
    const auto r = ler_de_texto<Item>(c.texto);
    ASSERT_FALSE(r) << c.texto;
    EXPECT_NE(r.error().find(c.trecho_do_erro), std::string::npos) << r.error();
  }
}

// In the array form values fill fields by position, and the fields beyond the end may be missing.
TEST(Registro, FormaDeListaEAninhamento) {
  const auto item = ler_de_texto<Item>(R"(["b", -3])");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->nome, "b");
  EXPECT_EQ(item->n, -3);
  EXPECT_FALSE(ler_de_texto<Caixa>("[]").has_value());  // no array form unless declared

  // An integer token is accepted for a real field, so 2 is read as 2.0. The pair's second half
  // takes 255, and 256 is refused instead of wrapping to 0.
  const auto caixa = ler_de_texto<Caixa>(R"({"itens":[{"nome":"x","peso":2}],"par":["q",255]})");
  ASSERT_TRUE(caixa) << caixa.error();
  EXPECT_EQ(caixa->itens.at(0).peso, 2.0);
  EXPECT_EQ(caixa->par.second, 255);
  EXPECT_FALSE(ler_de_texto<Caixa>(R"({"par":["q",256]})").has_value());
}

// Both optionals are empty, yet one is written as null and the other has no key at all, as their
// descriptions say. The indented text must read back as an equal item.
TEST(Registro, EscreveNaOrdemDeclaradaOmitindoSoOsOmissiveis) {
  const Item item{"n\"ome", 1, std::nullopt, {}, std::nullopt};
  EXPECT_EQ(texto_compacto(item), R"({"nome":"n\"ome","n":1,"obs":null,"tags":[]})");
  Item com_peso = item;
  com_peso.peso = 0.5;
  EXPECT_EQ(ler_de_texto<Item>(texto_bonito(com_peso)).value(), com_peso);
}

}  // namespace
}  // namespace vozelo::base::json
