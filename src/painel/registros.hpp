// The rows of the administrator's dashboard as the backend's procedures return them, and the one reply the
// admin tab receives (`PainelAdmin`). Each row is read strictly: a missing required key, a null where the
// field is not optional, a fraction or exponent in an integer, an integer out of its range, a text where a
// number belongs (except the three cost fields, read by `ler_valor`) refuse the row, and one refused row
// refuses the whole reply. Unknown keys are skipped and never written back. Written rows hold every field
// in declared order, none as null, a float that is not finite as null. Pure; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/registro.hpp"

namespace vozelo::painel {

// A cost in centavos that the backend may send as a number or as a text holding one.
struct Centavos {
  // Zero may also stand for a text that held no number, so it does not prove that there was no
  // cost. The text "nan" gives a NaN, and a record holding one compares unequal even to itself.
  double valor = 0.0;
  bool operator==(const Centavos&) const = default;
};

// A JSON number as its value; a text holding a plain decimal number (or inf, infinity, nan) as its value,
// any other text as 0; every other kind of value refused.
std::expected<double, std::string> ler_valor(const base::json::Valor& v);

// Filled from the first row of `admin_resumo`; with no row, every figure stays at zero.
// `segundos_7d` is a plain double, so a number sent as text is refused there but accepted in the
// two cost fields.
struct Resumo {
  std::int64_t contas = 0, contas_7d = 0, contas_30d = 0, ativos_7d = 0, ativos_30d = 0, admins = 0;
  std::int64_t ditados_7d = 0, palavras_7d = 0;
  double segundos_7d = 0.0;
  Centavos custo_7d_centavos, custo_30d_centavos;
  std::int64_t limpezas_hoje = 0, teto_limpezas = 0;
  bool operator==(const Resumo&) const = default;
};

// Rows stay in the order of the reply: nothing here sorts them by `ordem`. That field is 32-bit,
// so 2147483648 refuses the row, although the same value would fit in `n`.
struct Etapa {
  std::string etapa;
  std::int64_t n = 0;
  std::int32_t ordem = 0;
  std::optional<std::string> lado, primeiro_em;
  bool operator==(const Etapa&) const = default;
};

// One row of `admin_dia_a_dia`, kept in `PainelAdmin::dias`; the daily usage rows are `DiaUso`,
// kept in `uso`. The day stays as the text received and is not checked as a date.
struct DiaFunil {
  std::string dia;
  std::int64_t visitantes = 0, engajaram = 0, baixaram = 0, no_computador = 0, contas = 0, ditaram = 0;
  bool operator==(const DiaFunil&) const = default;
};

// All three texts are required and not optional, so a null `campanha` refuses the row, and with it
// the whole dashboard. An empty text is accepted.
struct Conteudo {
  std::string canal, conteudo, campanha;
  std::int64_t visitantes = 0, engajaram = 0, baixaram = 0, no_computador = 0;
  bool operator==(const Conteudo&) const = default;
};

// `segundos` must arrive as a number, while `custo_centavos` may also be a text such as "12.5".
struct DiaUso {
  std::string dia;
  std::int64_t ditados = 0, palavras = 0;
  double segundos = 0.0;
  std::int64_t usuarios = 0;
  Centavos custo_centavos;
  bool operator==(const DiaUso&) const = default;
};

// Here `canal` identifies the row and must be present; in `UsuarioAdmin` the field of the same
// name is optional.
struct Canal {
  std::string canal;
  std::int64_t visitantes = 0, engajaram = 0, baixaram = 0, no_computador = 0, contas = 0, ativaram = 0;
  bool operator==(const Canal&) const = default;
};

// Every field is required, so a count of zero has to be sent as 0: leaving the key out refuses the
// row.
struct Dispositivo {
  std::string dispositivo;
  std::int64_t visitas = 0, downloads = 0, sessoes = 0;
  bool operator==(const Dispositivo&) const = default;
};

// `consultas_do_painel` asks for at most 200 of these, starting at offset 0, so the list may hold
// only part of the accounts. An empty `ultimo_uso` or `canal` means that the reply had null or no
// such key.
struct UsuarioAdmin {
  std::string user_id, email, criado_em;
  std::int64_t palavras_semana = 0, palavras_total = 0, ditados_total = 0;
  std::optional<std::string> ultimo_uso, canal;
  bool operator==(const UsuarioAdmin&) const = default;
};

// One row of `saude_dos_motores`; the rows of `escada_dos_motores` are `Degrau`, which shares
// `tipo` and `modelo` but is read separately. Nothing here joins the two lists.
struct Motor {
  std::string tipo, modelo;
  std::int64_t ditados = 0;
  bool operator==(const Motor&) const = default;
};

// The optional fields keep "not given" apart from zero: an empty `teto_dia` is not a ceiling of 0,
// and an empty `preco_hora_usd` is not a price of 0. The price is a plain number rather than a
// `Centavos`, so a text there refuses the row.
struct Degrau {
  std::string tipo;
  std::int32_t ordem = 0;
  std::string modelo, rotulo;
  std::optional<std::int32_t> teto_dia;
  bool custa = false;
  std::optional<double> preco_hora_usd;
  std::optional<std::string> nota;
  std::int64_t usados_hoje = 0;
  bool operator==(const Degrau&) const = default;
};

// `nota` is a whole number here, so 4.5 is refused, whereas in `Degrau` the same name holds a
// text. Only `criado_em` and `de_onde` must be present.
struct Feedback {
  std::string criado_em;
  std::optional<std::string> email;
  std::optional<std::int32_t> nota;
  std::optional<std::string> texto;
  std::string de_onde;
  std::optional<std::string> versao;
  bool operator==(const Feedback&) const = default;
};

// `media` is empty when the reply has no average, which differs from an average of 0. With no row
// at all the record is its default: zero counts and no average.
struct FeedbackResumo {
  std::int64_t total = 0;
  std::optional<double> media;
  std::int64_t ultimos_7 = 0, com_texto = 0;
  bool operator==(const FeedbackResumo&) const = default;
};

// Each member is filled by one reader in `carregar_painel_admin`. A new member needs a call in
// `consultas_do_painel`, a reader at the same index and an entry in the description below, or it
// is never filled or never written.
struct PainelAdmin {
  Resumo resumo;
  std::vector<Etapa> funil;
  std::vector<DiaFunil> dias;
  std::vector<Conteudo> conteudos;
  std::vector<DiaUso> uso;
  std::vector<Canal> canais;
  std::vector<Dispositivo> dispositivos;
  std::vector<UsuarioAdmin> usuarios;
  std::vector<Motor> motores;
  std::vector<Degrau> escada;
  std::vector<Feedback> feedbacks;
  FeedbackResumo feedback_resumo;
  bool operator==(const PainelAdmin&) const = default;
};

// The keys a row of each kind must carry (every field but the optional ones and Resumo's two counts that
// default to 0).
template <class R>
struct Exigidas;

// One row: an object with every required key, read by the record's description.
template <class R>
std::expected<R, std::string> ler_linha(const base::json::Valor& v) {
  // Tested before the keys, so that a row of the wrong kind is reported as such and not as lacking
  // its first key.
  if (!v.objeto()) return std::unexpected(base::json::tipo_invalido(v, "um objeto"));
  // Only presence is tested here; a null passes and is left to `ler_registro`, which refuses it
  // unless the field is optional. A `Motor` row with just `tipo` and `modelo` gives "falta o campo
  // `ditados`". `Exigidas` has no general definition, so a record without its own list does not
  // compile.
  for (const std::string_view chave : Exigidas<R>::chaves)
    if (!v.membro(chave)) return std::unexpected(fmt::format("falta o campo `{}`", chave));
  return base::json::ler_registro<R>(v);
}

// A whole reply body: a JSON array whose every element is a row of kind R; the first bad element refuses it.
template <class R>
std::expected<std::vector<R>, std::string> ler_linhas(const base::json::Valor& v) {
  // An empty array is a success with no rows; a single row sent outside an array is refused.
  const base::json::Lista* l = v.lista();
  if (!l) return std::unexpected(base::json::tipo_invalido(v, "uma lista"));
  std::vector<R> saida;
  saida.reserve(l->size());
  for (std::size_t k = 0; k < l->size(); ++k) {
    auto r = ler_linha<R>((*l)[k]);
    // The index counts from zero: a fault in the third row reads "na linha 2: ...". Rows already
    // read are discarded with `saida`.
    if (!r) return std::unexpected(fmt::format("na linha {}: {}", k, r.error()));
    saida.push_back(std::move(*r));
  }
  return saida;
}

// clang-format off
template <> struct Exigidas<Resumo> { static constexpr std::string_view chaves[] = {"contas", "contas_7d", "contas_30d", "ativos_7d", "ativos_30d", "admins", "ditados_7d", "palavras_7d", "segundos_7d", "custo_7d_centavos", "custo_30d_centavos"}; };
// These keys are plain text that the compiler does not compare with the fields. Each must match a
// name in the record's description, since a misspelt one would refuse every row. `lado` and
// `primeiro_em` are left out because they are optional.
template <> struct Exigidas<Etapa> { static constexpr std::string_view chaves[] = {"etapa", "n", "ordem"}; };
template <> struct Exigidas<DiaFunil> { static constexpr std::string_view chaves[] = {"dia", "visitantes", "engajaram", "baixaram", "no_computador", "contas", "ditaram"}; };
template <> struct Exigidas<Conteudo> { static constexpr std::string_view chaves[] = {"canal", "conteudo", "campanha", "visitantes", "engajaram", "baixaram", "no_computador"}; };
template <> struct Exigidas<DiaUso> { static constexpr std::string_view chaves[] = {"dia", "ditados", "palavras", "segundos", "usuarios", "custo_centavos"}; };
template <> struct Exigidas<Canal> { static constexpr std::string_view chaves[] = {"canal", "visitantes", "engajaram", "baixaram", "no_computador", "contas", "ativaram"}; };
template <> struct Exigidas<Dispositivo> { static constexpr std::string_view chaves[] = {"dispositivo", "visitas", "downloads", "sessoes"}; };
// `ultimo_uso` and `canal` are not listed, so a row without them is accepted.
template <> struct Exigidas<UsuarioAdmin> { static constexpr std::string_view chaves[] = {"user_id", "email", "criado_em", "palavras_semana", "palavras_total", "ditados_total"}; };
template <> struct Exigidas<Motor> { static constexpr std::string_view chaves[] = {"tipo", "modelo", "ditados"}; };
// Of the fields not listed here, `teto_dia`, `preco_hora_usd` and `nota`, each is an optional, so
// its absence stays visible after reading.
template <> struct Exigidas<Degrau> { static constexpr std::string_view chaves[] = {"tipo", "ordem", "modelo", "rotulo", "custa", "usados_hoje"}; };
template <> struct Exigidas<Feedback> { static constexpr std::string_view chaves[] = {"criado_em", "de_onde"}; };
// A summary without `media` is still complete.
template <> struct Exigidas<FeedbackResumo> { static constexpr std::string_view chaves[] = {"total", "ultimos_7", "com_texto"}; };
// clang-format on

}  // namespace vozelo::painel

// Makes a cost a bare value in JSON instead of an object with a `valor` key. It has to be declared
// before any code that makes the compiler instantiate the conversion of a `Centavos`.
template <>
struct vozelo::base::json::Conversor<vozelo::painel::Centavos> {
  static std::expected<vozelo::painel::Centavos, std::string> ler(const Valor& v) {
    // The text "12.5" becomes 12.5 and "abc" becomes 0, while true, null, a list or an object is
    // an error that refuses the row.
    auto x = vozelo::painel::ler_valor(v);
    if (!x) return std::unexpected(std::move(x.error()));
    return vozelo::painel::Centavos{*x};
  }
  // Written as a number even when it came as text, so the page has one form to handle.
  static Valor escrever(const vozelo::painel::Centavos& c) { return Valor(c.valor); }
};

// clang-format off
template <> struct vozelo::base::json::Descricao<vozelo::painel::Resumo> {
  using R = vozelo::painel::Resumo;
  // The order of the entries is the order of the written keys. `limpezas_hoje` and `teto_limpezas`
  // are described here but not required above, so they are read when present and otherwise stay 0.
  static constexpr auto campos = std::tuple{
      campo("contas", &R::contas), campo("contas_7d", &R::contas_7d), campo("contas_30d", &R::contas_30d),
      campo("ativos_7d", &R::ativos_7d), campo("ativos_30d", &R::ativos_30d), campo("admins", &R::admins),
      campo("ditados_7d", &R::ditados_7d), campo("palavras_7d", &R::palavras_7d), campo("segundos_7d", &R::segundos_7d),
      campo("custo_7d_centavos", &R::custo_7d_centavos), campo("custo_30d_centavos", &R::custo_30d_centavos),
      campo("limpezas_hoje", &R::limpezas_hoje), campo("teto_limpezas", &R::teto_limpezas)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::Etapa> {
  using R = vozelo::painel::Etapa;
  // The optional fields are described like the others, so they are written as null when empty
  // instead of being left out.
  static constexpr auto campos = std::tuple{campo("etapa", &R::etapa), campo("n", &R::n), campo("ordem", &R::ordem),
                                            campo("lado", &R::lado), campo("primeiro_em", &R::primeiro_em)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::DiaFunil> {
  using R = vozelo::painel::DiaFunil;
  static constexpr auto campos = std::tuple{
      campo("dia", &R::dia), campo("visitantes", &R::visitantes), campo("engajaram", &R::engajaram),
      campo("baixaram", &R::baixaram), campo("no_computador", &R::no_computador), campo("contas", &R::contas),
      campo("ditaram", &R::ditaram)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::Conteudo> {
  using R = vozelo::painel::Conteudo;
  static constexpr auto campos = std::tuple{
      campo("canal", &R::canal), campo("conteudo", &R::conteudo), campo("campanha", &R::campanha),
      campo("visitantes", &R::visitantes), campo("engajaram", &R::engajaram), campo("baixaram", &R::baixaram),
      campo("no_computador", &R::no_computador)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::DiaUso> {
  using R = vozelo::painel::DiaUso;
  // `custo_centavos` goes through the `Centavos` conversion above; the other fields use the
  // reading of their own C++ type.
  static constexpr auto campos = std::tuple{
      campo("dia", &R::dia), campo("ditados", &R::ditados), campo("palavras", &R::palavras),
      campo("segundos", &R::segundos), campo("usuarios", &R::usuarios), campo("custo_centavos", &R::custo_centavos)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::Canal> {
  using R = vozelo::painel::Canal;
  static constexpr auto campos = std::tuple{
      campo("canal", &R::canal), campo("visitantes", &R::visitantes), campo("engajaram", &R::engajaram),
      campo("baixaram", &R::baixaram), campo("no_computador", &R::no_computador), campo("contas", &R::contas),
      campo("ativaram", &R::ativaram)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::Dispositivo> {
  using R = vozelo::painel::Dispositivo;
  static constexpr auto campos = std::tuple{campo("dispositivo", &R::dispositivo), campo("visitas", &R::visitas),
                                            campo("downloads", &R::downloads), campo("sessoes", &R::sessoes)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::UsuarioAdmin> {
  using R = vozelo::painel::UsuarioAdmin;
  static constexpr auto campos = std::tuple{
      campo("user_id", &R::user_id), campo("email", &R::email), campo("criado_em", &R::criado_em),
      campo("palavras_semana", &R::palavras_semana), campo("palavras_total", &R::palavras_total),
      campo("ditados_total", &R::ditados_total), campo("ultimo_uso", &R::ultimo_uso), campo("canal", &R::canal)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::Motor> {
  using R = vozelo::painel::Motor;
  static constexpr auto campos = std::tuple{campo("tipo", &R::tipo), campo("modelo", &R::modelo), campo("ditados", &R::ditados)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::Degrau> {
  using R = vozelo::painel::Degrau;
  // Each entry ties a key to a member by hand: two members of the same type swapped here, such as
  // `modelo` and `rotulo`, would still compile and silently exchange their values.
  static constexpr auto campos = std::tuple{
      campo("tipo", &R::tipo), campo("ordem", &R::ordem), campo("modelo", &R::modelo), campo("rotulo", &R::rotulo),
      campo("teto_dia", &R::teto_dia), campo("custa", &R::custa), campo("preco_hora_usd", &R::preco_hora_usd),
      campo("nota", &R::nota), campo("usados_hoje", &R::usados_hoje)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::Feedback> {
  using R = vozelo::painel::Feedback;
  static constexpr auto campos = std::tuple{
      campo("criado_em", &R::criado_em), campo("email", &R::email), campo("nota", &R::nota),
      campo("texto", &R::texto), campo("de_onde", &R::de_onde), campo("versao", &R::versao)};
};
template <> struct vozelo::base::json::Descricao<vozelo::painel::FeedbackResumo> {
  using R = vozelo::painel::FeedbackResumo;
  static constexpr auto campos = std::tuple{campo("total", &R::total), campo("media", &R::media),
                                            campo("ultimos_7", &R::ultimos_7), campo("com_texto", &R::com_texto)};
};
// These are the keys the page receives, and they differ from the procedure names: `motores` holds
// the rows of `saude_dos_motores`, and `dias` those of `admin_dia_a_dia`. Renaming one changes
// what the page must read, not what is asked of the backend.
template <> struct vozelo::base::json::Descricao<vozelo::painel::PainelAdmin> {
  using R = vozelo::painel::PainelAdmin;
  static constexpr auto campos = std::tuple{
      campo("resumo", &R::resumo), campo("funil", &R::funil), campo("dias", &R::dias),
      campo("conteudos", &R::conteudos), campo("uso", &R::uso), campo("canais", &R::canais),
      campo("dispositivos", &R::dispositivos), campo("usuarios", &R::usuarios), campo("motores", &R::motores),
      campo("escada", &R::escada), campo("feedbacks", &R::feedbacks), campo("feedback_resumo", &R::feedback_resumo)};
};
// clang-format on
