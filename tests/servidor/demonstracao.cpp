/*
 * Builds the JSON and text answers of a demonstration server from the arguments alone, keeping
 * nothing between calls but a constant word table. Dates pass through one pair of helpers that
 * turn a day number into text, and the quota writes its renewal second through the same code. A
 * rewrite has three stages: the text is split into lines of words with their trailing stops held
 * apart, words are swapped or dropped according to the kind, and the lines are joined again with
 * single spaces, capitals and a final stop.
 */
#include "demonstracao.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "automatico/maiusculas.hpp"
#include "base/json.hpp"
#include "base/tempo.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace vozelo::teste::demonstracao {
namespace {

namespace json = base::json;
constexpr std::int64_t kDia = 86'400;
constexpr std::int64_t kFuso = 3 * 3'600;  // UTC-3

// Day 0 is 1970-01-01, and negative days fall before it.
std::chrono::year_month_day data_do_dia(std::int64_t dia) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{dia}}};
}

std::string dia_em_texto(std::int64_t dia) {
  const auto d = data_do_dia(dia);
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                     static_cast<unsigned>(d.day()));
}

// --- the rewrite ---

struct Palavra {
  std::string nucleo;  // the word without the stops after it
  std::string pontos;  // ",", "?", "..." and the like
};

bool e_ponto(char c) { return c == ',' || c == '.' || c == ';' || c == ':' || c == '!' || c == '?'; }
// A comma, semicolon or colon leaves the sentence open, so the word after it on the line keeps its
// case; "..." closes one.
bool fecha_frase(std::string_view pontos) { return pontos.find_first_of(".!?") != std::string_view::npos; }

// Starts with one line so that back() is valid from the first word. Each newline opens another, so
// an empty line in the text stays as a line without words, while runs of blanks are lost here.
std::vector<std::vector<Palavra>> palavras_por_linha(std::string_view texto) {
  std::vector<std::vector<Palavra>> linhas(1);
  std::size_t i = 0;
  while (i < texto.size()) {
    const char c = texto[i];
    if (c == '\n') {
      linhas.emplace_back();
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    std::size_t fim = i;
    while (fim < texto.size() && texto[fim] != ' ' && texto[fim] != '\t' && texto[fim] != '\r' && texto[fim] != '\n') ++fim;
    std::string_view p = texto.substr(i, fim - i);
    // Only stops at the end are cut: "1,5." gives "1,5" and ".", and a lone "..." gives an empty
    // core with all three stops.
    std::size_t corte = p.size();
    while (corte > 0 && e_ponto(p[corte - 1])) --corte;
    linhas.back().push_back({std::string(p.substr(0, corte)), std::string(p.substr(corte))});
    i = fim;
  }
  return linhas;
}

// The informal words a professional tone swaps, and the filler a concise one drops (in lower case).
const std::map<std::string, std::string, std::less<>>& informais() {
  static const std::map<std::string, std::string, std::less<>> m{
      {"pra", "para"}, {"pro", "para o"}, {"tá", "está"}, {"vc", "você"}, {"tb", "também"}, {"blz", "certo"}};
  return m;
}
bool e_enchimento(std::string_view minuscula) {
  return minuscula == "né" || minuscula == "basicamente" || minuscula == "literalmente" || minuscula == "realmente";
}

// Works on the first code point, not the first byte: the "é" of "élvis" takes two bytes, and the
// rest is copied from where decoding stopped.
std::string com_maiuscula(std::string_view palavra) {
  std::size_t pos = 0;
  const auto primeiro = base::proximo_ponto(palavra, pos);
  if (!primeiro) return std::string(palavra);
  std::string saida;
  automatico::anexar_maiuscula(saida, *primeiro);
  saida.append(palavra.substr(pos));
  return saida;
}

// Kinds other than these two, such as "revisar", have no words changed, and the last text claims
// no more than that.
std::string descricao(std::string_view tipo) {
  if (tipo == "profissional") return "troquei umas palavras informais e arrumei espaços, maiúsculas e pontuação";
  if (tipo == "conciso") return "tirei umas palavras de enchimento e arrumei espaços, maiúsculas e pontuação";
  return "só arrumei espaços, maiúsculas e pontuação";
}

}  // namespace

std::int64_t proxima_virada_da_semana(std::int64_t agora_s) {
  const std::int64_t dia = base::dia_utc3(agora_s);
  const unsigned iso = std::chrono::weekday{std::chrono::sys_days{std::chrono::days{dia}}}.iso_encoding();
  // ISO weekdays run from 1 for Monday to 7 for Sunday, so a Monday moves 7 days on and a Sunday
  // 1; Thursday the 17th gives 17 + 8 - 4 = 21. kFuso is added because midnight at UTC-3 is 03:00
  // UTC.
  return (dia + 8 - static_cast<std::int64_t>(iso)) * kDia + kFuso;
}

std::string data_e_hora(std::int64_t unix_s) {
  // Rounds down before 1970 too, where plain division would round towards zero: -1 gives day -1
  // and second 86,399, that is 23:59:59.
  const std::int64_t dia = unix_s >= 0 ? unix_s / kDia : -((-unix_s + kDia - 1) / kDia);
  const std::int64_t s = unix_s - dia * kDia;
  return fmt::format("{}T{:02}:{:02}:{:02}.000000+00:00", dia_em_texto(dia), s / 3'600, s / 60 % 60, s % 60);
}

std::string cota(std::int64_t usadas, std::int64_t virada_s) {
  json::Valor c{json::Objeto{}};
  // Use beyond the limit leaves 0, not a negative number: with 2,100 used, restantes is 0 while
  // usadas still says 2,100.
  c.por("teto", static_cast<long long>(kTetoDaSemana))
      .por("usadas", static_cast<long long>(usadas))
      .por("restantes", static_cast<long long>(std::max<std::int64_t>(0, kTetoDaSemana - usadas)))
      .por("reinicia_em", data_e_hora(virada_s))
      .por("aviso", json::Valor())
      .por("motivo", json::Valor())
      .por("proximo_bloqueado", false)
      .por("sem_limpeza", false)
      .por("teto_duro", json::Valor());
  return json::compacto(c);
}

std::string novidades(std::string_view versao, std::int64_t agora_s) {
  const std::int64_t hoje = base::dia_utc3(agora_s);
  json::Lista notas;
  const auto nota = [&](std::string v, std::int64_t dia, std::string texto) {
    json::Valor n{json::Objeto{}};
    n.por("versao", std::move(v)).por("data", dia_em_texto(dia)).por("texto", std::move(texto));
    notas.push_back(std::move(n));
  };
  nota(std::string(versao), hoje,
       "Esta lista vem do servidor local de demonstração, que o scripts/rodar sobe junto com o programa.\n\n"
       "Numa build de verdade, aqui aparece o que mudou em cada versão.");
  // The first version of the series: "0.1.63" has "0.1.0" before it.
  const std::size_t ponto = versao.rfind('.');
  // A version without a dot, or one already ending in ".0", gets the first note alone.
  if (ponto != std::string_view::npos && versao.substr(ponto + 1) != "0")
    nota(std::string(versao.substr(0, ponto)) + ".0", hoje - 30,
         "A primeira versão da série: a tecla de fala, a barra flutuante, o histórico de ditados, o dicionário e "
         "os estilos.");
  json::Valor feed{json::Objeto{}};
  feed.por("notas", json::Valor(std::move(notas)));
  return json::compacto(feed);
}

std::string reescrita(std::string_view texto, std::string_view tipo) {
  auto linhas = palavras_por_linha(texto);
  for (auto& linha : linhas) {
    std::vector<Palavra> ficam;
    for (Palavra& p : linha) {
      // Taken before the swap, so "Tá" and "tá" find the same entry. The replacement is in lower
      // case; the join below gives the capital back at the start of a sentence.
      const std::string minuscula = base::minusculas(p.nucleo);
      if (tipo == "profissional")
        if (const auto troca = informais().find(minuscula); troca != informais().end()) p.nucleo = troca->second;
      if (tipo == "conciso" && e_enchimento(minuscula)) {
        // The stop that ended the sentence stays, in place of the comma before the word.
        if (!ficam.empty() && fecha_frase(p.pontos)) {
          std::string& antes = ficam.back().pontos;
          if (antes.ends_with(',')) antes.pop_back();
          antes += p.pontos;
        }
        continue;
      }
      ficam.push_back(std::move(p));
    }
    linha = std::move(ficam);
  }
  std::string saida;
  bool comeco = true;
  // Stays one past the last index when no line has words, so back() below is not called on an
  // empty line.
  std::size_t ultima = linhas.size();
  for (std::size_t i = 0; i < linhas.size(); ++i)
    if (!linhas[i].empty()) ultima = i;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i > 0) saida += '\n';
    comeco = true;
    for (std::size_t k = 0; k < linhas[i].size(); ++k) {
      const Palavra& p = linhas[i][k];
      if (k > 0) saida += ' ';
      saida += comeco ? com_maiuscula(p.nucleo) : p.nucleo;
      saida += p.pontos;
      comeco = fecha_frase(p.pontos);
    }
    // The next line break is not in saida yet, so the last word's stops are its final bytes and
    // can be cut by length: "ver," becomes "ver.".
    if (i == ultima && !comeco && !linhas[i].back().pontos.ends_with(':')) {
      if (!linhas[i].back().pontos.empty()) saida.resize(saida.size() - linhas[i].back().pontos.size());
      saida += '.';
    }
  }
  return fmt::format("Reescrita de demonstração ({}): {}.\n\n{}", tipo, descricao(tipo), saida);
}

}  // namespace vozelo::teste::demonstracao
