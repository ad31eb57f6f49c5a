/*
 * Reads the quota record from JSON and words the message shown when it runs out. The message takes
 * the renewal instant as text, parses it into Unix milliseconds with a strict RFC 3339 reader, and
 * turns the distance from the caller's clock into a rough wait. A missing or unreadable instant
 * only shortens the message.
 */
#include "nuvem/cota.hpp"

#include <string_view>

#include <fmt/format.h>

#include "nuvem/pedido.hpp"

namespace vozelo::nuvem {

std::expected<Cota, std::string> ler_cota(const base::json::Valor& v) {
  if (!v.objeto()) return std::unexpected(base::json::tipo_invalido(v, "um objeto"));
  if (auto falta = chave_ausente(v, {"usadas", "proximo_bloqueado"})) return std::unexpected(std::move(*falta));
  auto cota = base::json::ler_registro<Cota>(v);
  // Tells an `admin` key that was sent, whatever its value, from one left out.
  if (cota) cota->admin_dito = v.membro("admin") != nullptr;
  return cota;
}

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t dias_desde_1970(std::int64_t a, unsigned m, unsigned d) {
  // Counts January and February as the end of the previous year, so the leap day falls last. 1
  // March 1970 gives era 4, year 370 of it, day 0 of that year, and the result 59.
  a -= m <= 2;
  // Division truncates, so negative years are shifted by 399 to round down.
  const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
  const unsigned aa = static_cast<unsigned>(a - era * 400);
  const unsigned dia_do_ano = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned dia_da_era = aa * 365 + aa / 4 - aa / 100 + dia_do_ano;
  return era * 146097 + static_cast<std::int64_t>(dia_da_era) - 719468;
}

bool bissexto(int a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; }

struct Leitor {
  std::string_view s;
  std::size_t p = 0;
  // Moves `p` only when all `n` digits are there; `saida` may be left half built on failure.
  bool digitos(int n, int& saida) {
    if (p + n > s.size()) return false;
    saida = 0;
    for (int k = 0; k < n; ++k) {
      const char c = s[p + k];
      if (c < '0' || c > '9') return false;
      saida = saida * 10 + (c - '0');
    }
    p += n;
    return true;
  }
  bool letra(char c) {
    if (p < s.size() && s[p] == c) return ++p, true;
    return false;
  }
  bool uma_de(char a, char b) { return letra(a) || letra(b); }
};

}  // namespace

std::optional<std::int64_t> ler_rfc3339(std::string_view texto) {
  Leitor l{texto};
  int ano, mes, dia, h, mi, se;
  if (!l.digitos(4, ano) || !l.letra('-') || !l.digitos(2, mes) || !l.letra('-') || !l.digitos(2, dia)) return {};
  if (!l.uma_de('T', 't')) return {};
  if (!l.digitos(2, h) || !l.letra(':') || !l.digitos(2, mi) || !l.letra(':') || !l.digitos(2, se)) return {};
  static constexpr int dias_no_mes[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mes < 1 || mes > 12 || dia < 1) return {};
  if (dia > dias_no_mes[mes - 1] + (mes == 2 && bissexto(ano))) return {};
  // Second 60 is accepted for leap seconds and counts as the first second of the next minute.
  if (h > 23 || mi > 59 || se > 60) return {};
  int ms = 0;
  if (l.letra('.')) {
    int casas = 0;
    while (l.p < texto.size() && texto[l.p] >= '0' && texto[l.p] <= '9') {
      // Digits past the third are consumed but dropped: ".5" becomes 500 ms, ".123456" becomes
      // 123.
      if (casas < 3) ms = ms * 10 + (texto[l.p] - '0');
      ++casas;
      ++l.p;
    }
    if (casas == 0) return {};
    for (int k = casas; k < 3; ++k) ms *= 10;
  }
  std::int64_t deslocamento_min = 0;
  if (!l.uma_de('Z', 'z')) {
    int sinal;
    if (l.letra('+'))
      sinal = 1;
    else if (l.letra('-'))
      sinal = -1;
    else
      return {};
    int oh, om;
    if (!l.digitos(2, oh) || !l.letra(':') || !l.digitos(2, om) || oh > 23 || om > 59) return {};
    deslocamento_min = sinal * (oh * 60 + om);
  }
  if (l.p != texto.size()) return {};
  // The offset is subtracted to reach UTC: 12:00 at -03:00 is -180 minutes, which gives 15:00.
  const std::int64_t segundos = dias_desde_1970(ano, mes, dia) * 86400 + h * 3600 + mi * 60 + se - deslocamento_min * 60;
  return segundos * 1000 + ms;
}

std::string mensagem_de_cota_estourada(const Cota& q, std::int64_t agora_ms) {
  std::string_view limite = "Suas palavras da semana acabaram";
  if (q.motivo == "teto_ditados")
    limite = "Seus ditados da semana acabaram";
  else if (q.motivo == "teto_audio")
    limite = "Seu tempo de áudio da semana acabou";

  std::optional<std::string> frase;
  if (q.reinicia_em) {
    auto t = ler_rfc3339(*q.reinicia_em);
    if (!t) {
      // Second try for a timestamp with a space between date and time, which the strict reader
      // refuses.
      std::string trocado = *q.reinicia_em;
      for (char& c : trocado)
        if (c == ' ') c = 'T';
      t = ler_rfc3339(trocado);
    }
    if (t) {
      const std::int64_t s = (*t - agora_ms) / 1000;  // toward zero
      const std::int64_t d = s / 86400, h = (s % 86400) / 3600;
      // The order of the cases matters: 90000 s gives "em 1d 1h", 88000 s has no full extra hour
      // and gives "em 1 dia", 172800 s gives "em 2 dias", and anything positive under 3600 s gives
      // "em minutos".
      if (s <= 0)
        frase = "já já";
      else if (s >= 86400 && h >= 1)
        frase = fmt::format("em {}d {}h", d, h);
      else if (s >= 86400 && s < 172800)
        frase = "em 1 dia";
      else if (s >= 172800)
        frase = fmt::format("em {} dias", d);
      else if (s >= 3600)
        frase = fmt::format("em {}h", h);
      else
        frase = "em minutos";
    }
  }
  if (frase) return fmt::format("{} 😕 Renova {}", limite, *frase);
  return fmt::format("{} 😕", limite);
}

}  // namespace vozelo::nuvem
