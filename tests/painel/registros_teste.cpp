// The dashboard's row readers and writers, the cost reader, and the shape of one procedure call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/arquivo.hpp"
#include "painel/rpc_admin.hpp"

namespace vozelo::painel {
namespace {

using base::json::ler;

// Parses the text, then reads it as a list of rows. Both steps report through the same error
// string, so a failure here does not tell whether the JSON or a row was refused.
template <class R>
std::expected<std::vector<R>, std::string> ler_texto(std::string_view t) {
  auto v = ler(t);
  if (!v) return std::unexpected(v.error());
  return ler_linhas<R>(*v);
}

// Wraps a single row in a list, because `ler_linhas` refuses a bare object.
template <class R>
bool le(std::string_view linha) {
  return ler_texto<R>("[" + std::string(linha) + "]").has_value();
}

// Fields without braces, so that each case can add its own costs and optional counters. The nine
// values all differ, so two swapped fields would show in the written row.
constexpr const char* kResumo =
    R"("contas":1,"contas_7d":2,"contas_30d":3,"ativos_7d":4,"ativos_30d":5,"admins":6,"ditados_7d":7,"palavras_7d":8,"segundos_7d":9.5)";

TEST(LinhasDoPainel, InteirosNumerosENulos) {
  // `ordem` is held to 32 bits and `usados_hoje` to 64, each tried at its limit and one past it.
  // Whole-number fields go by the spelling too: 12.0 and 1e3 are refused although their values are
  // whole. `teto_dia`, `preco_hora_usd` and `nota` may be null or left out, but a value of the
  // wrong type or range still fails the row. Unknown keys are skipped and names are
  // case-sensitive, so "Tipo" beside "tipo" is an extra key and no duplicate.
  const struct {
    const char* linha;
    bool le;
  } degraus[] = {
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0})", true},
      {R"({"tipo":"stt","ordem":-1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0})", true},
      {R"({"tipo":"stt","ordem":2147483647,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0})", true},
      {R"({"tipo":"stt","ordem":-2147483648,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0})", true},
      {R"({"tipo":"stt","ordem":2147483648,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0})", false},
      {R"({"tipo":"stt","ordem":-2147483649,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":9223372036854775807})", true},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":-9223372036854775808})", true},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":9223372036854775808})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":12.0})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":1e3})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":"5"})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":0,"usados_hoje":0})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":null,"usados_hoje":0})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","usados_hoje":0})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0,"teto_dia":null,"preco_hora_usd":null,"nota":null})", true},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0,"teto_dia":2147483648})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0,"preco_hora_usd":"1"})", false},
      {R"({"tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0,"ordem":1})", false},
      {R"({"tipo":7,"ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0})", false},
      {R"({"Tipo":"stt","tipo":"stt","ordem":1,"modelo":"m","rotulo":"r","custa":true,"usados_hoje":0,"extra":{"a":[null]}})", true},
      {R"(["stt",1,"m","r",null,true,null,null,0])", false},
  };
  for (const auto& c : degraus) EXPECT_EQ(le<Degrau>(c.linha), c.le) << c.linha;

  // `limpezas_hoje` and `teto_limpezas` may be left out, but null is refused, unlike the optional
  // fields of `Degrau`. Both costs must be there as a number or a text; null, a boolean or a list
  // fails the row. The last case lacks only `contas`.
  const struct {
    std::string linha;
    bool le;
  } resumos[] = {
      {std::string("{") + kResumo + R"(,"custo_7d_centavos":1,"custo_30d_centavos":2})", true},
      {std::string("{") + kResumo + R"(,"custo_7d_centavos":1,"custo_30d_centavos":2,"limpezas_hoje":null})", false},
      {std::string("{") + kResumo + R"(,"custo_7d_centavos":1,"custo_30d_centavos":2,"teto_limpezas":null})", false},
      {std::string("{") + kResumo + R"(,"custo_7d_centavos":1,"custo_30d_centavos":null})", false},
      {std::string("{") + kResumo + R"(,"custo_7d_centavos":1,"custo_30d_centavos":true})", false},
      {std::string("{") + kResumo + R"(,"custo_7d_centavos":1,"custo_30d_centavos":[1]})", false},
      {std::string("{") + kResumo + R"(,"custo_7d_centavos":1})", false},
      {R"({"contas_7d":2,"contas_30d":3,"ativos_7d":4,"ativos_30d":5,"admins":6,"ditados_7d":7,"palavras_7d":8,"segundos_7d":9.5,"custo_7d_centavos":1,"custo_30d_centavos":2})", false},
  };
  for (const auto& c : resumos) EXPECT_EQ(le<Resumo>(c.linha), c.le) << c.linha;

  // Only the three cost fields take a text; a float field takes a whole number.
  EXPECT_FALSE(le<DiaUso>(R"({"dia":"d","ditados":1,"palavras":1,"segundos":"71400","usuarios":1,"custo_centavos":1})"));
  EXPECT_TRUE(le<DiaUso>(R"({"dia":"d","ditados":1,"palavras":1,"segundos":71400,"usuarios":1,"custo_centavos":"1"})"));
  EXPECT_FALSE(le<DiaFunil>(R"({"dia":20260901,"visitantes":1,"engajaram":1,"baixaram":1,"no_computador":1,"contas":1,"ditaram":1})"));
  // `criado_em` is required, so null fails it, while `email` in the next case takes null as no
  // value.
  EXPECT_FALSE(le<Feedback>(R"({"criado_em":null,"de_onde":"ajustes"})"));
  EXPECT_TRUE(le<Feedback>(R"({"criado_em":"c","email":null,"de_onde":"ajustes"})"));
  EXPECT_FALSE(le<Feedback>(R"({"criado_em":"c","de_onde":"ajustes","nota":4.0})"));
  // The same key twice fails even when both values are good, and with it the whole reply.
  EXPECT_FALSE(ler_texto<Canal>(R"([{"canal":"a","canal":"a","visitantes":1,"engajaram":1,"baixaram":1,"no_computador":1,"contas":1,"ativaram":1}])"));
  // The second row lacks `ditados`. The good first row is not handed back by itself: one bad row
  // costs the whole list.
  EXPECT_FALSE(ler_texto<Motor>(R"([{"tipo":"stt","modelo":"m","ditados":1},{"tipo":"stt","modelo":"m"}])"));
}

TEST(LinhasDoPainel, AusenteENuloSaoNadaEVoltamComoNulo) {
  const auto sem = ler_texto<Etapa>(R"([{"etapa":"e","n":1,"ordem":1},{"etapa":"e","n":1,"ordem":1,"lado":null,"primeiro_em":null}])");
  ASSERT_TRUE(sem) << sem.error();
  ASSERT_EQ(sem->size(), 2u);
  // Once read, a field left out and a field set to null can't be told apart.
  EXPECT_EQ((*sem)[0], (*sem)[1]);
  // The writer puts out every field in its own fixed order, with null for the empty ones, so both
  // input forms end up as the same text.
  EXPECT_EQ(base::json::texto_compacto((*sem)[0]), R"({"etapa":"e","n":1,"ordem":1,"lado":null,"primeiro_em":null})");

  // `canal` comes first here and last in the output, the unknown `plano` is dropped, and the
  // absent `ultimo_uso` comes back as null: the written row follows the type, not the reply.
  const auto u = ler_texto<UsuarioAdmin>(
      R"([{"canal":null,"user_id":"u","email":"e","criado_em":"c","palavras_semana":1,"palavras_total":2,"ditados_total":3,"plano":"pro"}])");
  ASSERT_TRUE(u) << u.error();
  EXPECT_EQ(base::json::texto_compacto((*u)[0]),
            R"({"user_id":"u","email":"e","criado_em":"c","palavras_semana":1,"palavras_total":2,"ditados_total":3,"ultimo_uso":null,"canal":null})");

  // One cost arrives as text and the other as a whole number. Both are kept as floating point, so
  // 19870 is written as 19870.0, and the two absent counters are written as 0 rather than null.
  const auto r = ler_texto<Resumo>(std::string("[{") + kResumo + R"(,"custo_7d_centavos":"19870.5","custo_30d_centavos":19870}])");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(base::json::texto_compacto((*r)[0]),
            R"({"contas":1,"contas_7d":2,"contas_30d":3,"ativos_7d":4,"ativos_30d":5,"admins":6,"ditados_7d":7,"palavras_7d":8,"segundos_7d":9.5,"custo_7d_centavos":19870.5,"custo_30d_centavos":19870.0,"limpezas_hoje":0,"teto_limpezas":0})");

  const auto f = ler_texto<FeedbackResumo>(R"([{"total":0,"media":null,"ultimos_7":0,"com_texto":0}])");
  ASSERT_TRUE(f);
  EXPECT_EQ(base::json::texto_compacto((*f)[0]), R"({"total":0,"media":null,"ultimos_7":0,"com_texto":0})");
  // A default row writes the same text as a reply with no feedback, so an empty summary looks the
  // same from either source.
  EXPECT_EQ(base::json::texto_compacto(FeedbackResumo{}), R"({"total":0,"media":null,"ultimos_7":0,"com_texto":0})");

  // Infinity and NaN are accepted as cost texts, but JSON has no number for them, so both are
  // written as null. The whole `segundos` comes back as 1.0 because its field is floating point.
  const auto d = ler_texto<DiaUso>(R"([{"dia":"d","ditados":1,"palavras":1,"segundos":1,"usuarios":1,"custo_centavos":"-Infinity"},{"dia":"d","ditados":1,"palavras":1,"segundos":1,"usuarios":1,"custo_centavos":"nan"}])");
  ASSERT_TRUE(d);
  EXPECT_EQ(base::json::texto_compacto(*d),
            R"([{"dia":"d","ditados":1,"palavras":1,"segundos":1.0,"usuarios":1,"custo_centavos":null},{"dia":"d","ditados":1,"palavras":1,"segundos":1.0,"usuarios":1,"custo_centavos":null}])");
}

TEST(LinhasDoPainel, RespostaQueNaoEListaOuLinhaQueNaoEObjeto) {
  // The object is a row that would be read inside a list, and the quoted "[]" is a text rather
  // than a list. The last three are lists whose single item is no object.
  for (const char* corpo : {"null", R"({"tipo":"stt","modelo":"m","ditados":1})", R"("[]")", "[1]", "[[]]", "[null]"})
    EXPECT_FALSE(ler_texto<Motor>(corpo)) << corpo;
  const auto vazia = ler_texto<Motor>("[]");
  ASSERT_TRUE(vazia);
  // No rows is a good answer, distinct from the failures above.
  EXPECT_TRUE(vazia->empty());
}

TEST(LerValor, NumeroOuTextoComNumero) {
  // Builds a JSON text value directly, so each case reaches `ler_valor` without passing through
  // the parser.
  const auto texto = [](std::string s) { return ler_valor(base::json::Valor(s)); };
  // Text that is not wholly a number counts as 0.0 and is no error, so a caller can't tell "1,5"
  // from "0". Nothing is read in part: "19.870,5" gives 0.0 and not 19.87, and a space at either
  // end spoils the number. A leading plus, ".5" and "5." are accepted, though JSON itself would
  // refuse them. "1e-400" is well formed and gives 0.0 only because it is too small for a double.
  const struct {
    const char* texto;
    double valor;
  } casos[] = {
      {"19870.5", 19870.5}, {"+1", 1.0},        {"-2.5e2", -250.0}, {".5", 0.5},     {"5.", 5.0},
      {"1E+3", 1000.0},     {"0", 0.0},         {"19.870,5", 0.0},  {" 1", 0.0},     {"1 ", 0.0},
      {"", 0.0},            {".", 0.0},         {"e5", 0.0},        {"1e", 0.0},     {"1,5", 0.0},
      {"0x10", 0.0},        {"1_000", 0.0},     {"nan(1)", 0.0},    {"++1", 0.0},    {"1e-400", 0.0},
      {"１", 0.0},
  };
  for (const auto& c : casos) {
    const auto x = texto(c.texto);
    ASSERT_TRUE(x) << c.texto;
    EXPECT_EQ(*x, c.valor) << c.texto;
  }
  // Too large a number becomes infinity with its sign kept; it doesn't fall back to 0.0 as
  // unreadable text does.
  EXPECT_EQ(*texto("1e400"), HUGE_VAL);
  EXPECT_EQ(*texto("-1e400"), -HUGE_VAL);
  // The size is judged from digits and exponent together: this is 1e391, still past the largest
  // double of about 1.8e308.
  EXPECT_EQ(*texto("0.000000001e400"), HUGE_VAL);
  EXPECT_EQ(*texto("100000e-330"), 0.0);  // below the smallest double at any rounding
  EXPECT_EQ(*texto("Infinity"), HUGE_VAL);
  // The words for infinity and NaN are matched in any mix of case, with an optional sign.
  EXPECT_EQ(*texto("-iNf"), -HUGE_VAL);
  // NaN is not equal to itself, so these two cases need `isnan` instead of a comparison.
  EXPECT_TRUE(std::isnan(*texto("NaN")));
  EXPECT_TRUE(std::isnan(*texto("-nan")));

  EXPECT_EQ(*ler_valor(*ler("19870")), 19870.0);
  EXPECT_EQ(*ler_valor(*ler("-1.5e1")), -15.0);
  // This is 2^53 + 1, which a double can't hold. It lies halfway between two doubles and rounds to
  // the even one, 2^53.
  EXPECT_EQ(*ler_valor(*ler("9007199254740993")), 9007199254740992.0);
  // Here the type is wrong, and that is an error, unlike an unreadable text, which gives 0.0.
  for (const char* v : {"null", "true", "false", "[]", "{}"}) EXPECT_FALSE(ler_valor(*ler(v))) << v;
}

TEST(RpcAdmin, PedidoComCabecalhosEmOrdemECorpoCompactoEmOrdemDeBytes) {
  // The client is null because building a request doesn't send it; only the address and the key
  // are used.
  const nuvem::Backend b{"https://b.exemplo", "chave", nullptr};
  base::json::Valor p{base::json::Objeto{}};
  // Added in the reverse of byte order, so the sorted body below can't come from insertion order.
  p.por("p_offset", 0).por("p_limite", 200).por("p_incluir_admins", true).por("p_busca", base::json::Valor());
  const auto pedido = pedido_rpc_admin(b, "tok.en", "admin_usuarios", p);
  EXPECT_EQ(pedido.metodo, "POST");
  EXPECT_EQ(pedido.url, "https://b.exemplo/rest/v1/rpc/admin_usuarios");
  using Cab = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(pedido.cabecalhos, (Cab{{"apikey", "chave"}, {"Authorization", "Bearer tok.en"}, {"content-type", "application/json"}}));
  EXPECT_EQ(pedido.corpo, R"({"p_busca":null,"p_incluir_admins":true,"p_limite":200,"p_offset":0})");
  EXPECT_EQ(pedido.limite, std::chrono::milliseconds(20'000));
  // A procedure without parameters still gets an empty object as its body, never an empty text.
  EXPECT_EQ(pedido_rpc_admin(b, "t", "saude_dos_motores", base::json::Valor(base::json::Objeto{})).corpo, "{}");

  base::json::Valor bytes{base::json::Objeto{}};
  // The bytes compare as unsigned: Z is 0x5A, a is 0x61, b is 0x62, and the accented letter starts
  // with 0xC3, so it goes last. Compared as signed chars, 0xC3 would be negative and go first.
  bytes.por("b", 1).por("a", 2).por("\xc3\xa1", 3).por("Z", 4);
  EXPECT_EQ(base::json::compacto(em_ordem_de_bytes(bytes)), "{\"Z\":4,\"a\":2,\"b\":1,\"\xc3\xa1\":3}");
}

TEST(RpcAdmin, CadaClasseDeStatusComSeuTexto) {
  using plataforma::FalhaHttp;
  using plataforma::RespostaHttp;
  const auto com = [](int status, std::string corpo) -> std::expected<RespostaHttp, FalhaHttp> {
    return RespostaHttp{status, {}, std::move(corpo)};
  };
  // The status is judged before the body: 401 and 403 share one text whatever the body says, and
  // every other status shown outside 200 to 299 is refused with its number and reason phrase, even
  // with a readable "[]". Within the range the body must be a list of rows, so an empty 204 fails
  // like broken JSON. The parser's own error is replaced by one fixed text. 299 shows that success
  // isn't limited to 200.
  const struct {
    int status;
    const char* corpo;
    const char* texto;  // nullptr: read
  } casos[] = {
      {401, R"({"message":"x"})", "esta conta não é admin"},
      {403, "[]", "esta conta não é admin"},
      {500, "[]", "o servidor recusou (500 Internal Server Error)"},
      {404, "", "o servidor recusou (404 Not Found)"},
      {599, "[]", "o servidor recusou (599 <unknown status code>)"},
      {302, "[]", "o servidor recusou (302 Found)"},
      {200, "null", "não consegui ler a resposta do servidor"},
      {200, "", "não consegui ler a resposta do servidor"},
      {204, "", "não consegui ler a resposta do servidor"},
      {200, R"({"tipo":"stt","modelo":"m","ditados":1})", "não consegui ler a resposta do servidor"},
      {200, "[", "não consegui ler a resposta do servidor"},
      {200, "[]", nullptr},
      {299, R"([{"tipo":"stt","modelo":"m","ditados":1}])", nullptr},
  };
  for (const auto& c : casos) {
    const auto r = linhas_do_rpc<Motor>(com(c.status, c.corpo));
    if (c.texto)
      EXPECT_EQ(r.error(), c.texto) << c.status << " " << c.corpo;
    else
      EXPECT_TRUE(r) << c.status << " " << c.corpo;
  }
  // With no reply there is no status to judge, so the transport's message is passed on unchanged.
  const auto falhou = linhas_do_rpc<Motor>(std::unexpected(FalhaHttp{"Timeout was reached", true}));
  EXPECT_EQ(falhou.error(), "Timeout was reached");
}

TEST(AmostraDoPainel, LeComoPainelAdminEVoltaIgual) {
  const char* fontes = std::getenv("VOZELO_FONTES");
  // The variable must name the folder that holds `tests/dados`. Without it the test fails rather
  // than being skipped, and it stops here because a path can't be built from a null pointer.
  ASSERT_NE(fontes, nullptr);
  const auto texto = base::ler_arquivo(std::filesystem::path(fontes) / "tests/dados/painel_admin.json");
  ASSERT_TRUE(texto);
  const auto painel = base::json::ler_de_texto<PainelAdmin>(*texto);
  ASSERT_TRUE(painel) << painel.error();
  // The comparison is byte for byte, so the sample must keep the writer's own field order, number
  // spelling and whitespace. A field added to `PainelAdmin` or its rows needs the sample updated
  // as well.
  EXPECT_EQ(base::json::texto_bonito(*painel), *texto);
  EXPECT_FALSE(painel->escada.empty());
  // Markup typed into a feedback stays plain text on reading: it is neither escaped nor stripped
  // here, so that is left to whoever displays it.
  EXPECT_NE(painel->feedbacks.front().texto->find("<img src=x onerror=alert(1)>"), std::string::npos);
}

}  // namespace
}  // namespace vozelo::painel
