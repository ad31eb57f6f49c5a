// The text chain of one dictation (clean-up, dictionary corrections, shortcuts) on a 460-byte transcript
// against dictionaries of 100 to 10,000 corrections, and on a 7 KB one as the matching corrections grow, with the prepared lookup fetched as a dictation does;
// beside it the same corrections one pass over the text per pair, as the step was first written, the
// lookup's build at a save, and the anchor: one pass over the words with a hash look-up per word.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "atalhos/atalhos.hpp"
#include "base/protegido.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "dicionario/pacotes.hpp"
#include "texto/cadeia.hpp"
#include "texto/substituir_palavra.hpp"

namespace {

using namespace vozelo;

// 460 bytes of dictation, accents included, with a few words the corrections below rewrite.
const std::string kTexto =
    "Então, hoje de manhã eu abri o chat gpt pra revisar o relatório do trimestre e depois mandei no zap pro "
    "pessoal da equipe. A reunião com o cliente de São Paulo ficou pra quinta-feira às três da tarde, e a "
    "gente precisa levar os números de vendas, o orçamento revisado e a proposta nova. Também preciso subir o "
    "código no git hub antes do deploy, conferir o back up do servidor e responder os e-mails antigos. "
    "Não esquece de avisar a Ana sobre prazo.";

dicionario::Dicionario dicionario_com(std::size_t n) {
  dicionario::Dicionario d;
  d.correcoes.push_back({"zap", "WhatsApp"});
  d.correcoes.push_back({"são paulo", "São Paulo"});
  d.correcoes.push_back({"relatorio", "relatório"});
  for (std::size_t k = d.correcoes.size(); k < n; ++k)
    d.correcoes.push_back({fmt::format("termo{} número {}", k, k % 97), fmt::format("Termo {}", k)});
  return d;
}

const atalhos::ListaDeAtalhos kAtalhos{{"minha assinatura", "Ana\nhttps://exemplo.com.br", true},
                                       {"meu pix", "Chave Pix: 123", true}};

void BM_CadeiaComCorrecoes(benchmark::State& estado) {
  base::Protegido<dicionario::Dicionario> dic{dicionario_com(static_cast<std::size_t>(estado.range(0)))};
  base::Protegido<atalhos::ListaDeAtalhos> lista{kAtalhos};
  dicionario::CorrecoesProntas correcoes;
  atalhos::AtalhosProntos prontos;
  dicionario::correcoes_de(dic, correcoes);  // built at the save, as the program does
  atalhos::atalhos_de(lista, prontos);
  for (auto _ : estado) {
    std::string t = texto::limpar_texto_ditado(kTexto);
    t = dicionario::aplicar_correcoes(*dicionario::correcoes_de(dic, correcoes), t);
    t = atalhos::expandir_atalhos(t, *atalhos::atalhos_de(lista, prontos));
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_CadeiaComCorrecoes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A long dictation (about 7 KB: the transcript above 15 times, with words of its own between) against
// 10,000 corrections of which `range(0)` match it: each matching pair costs a pass over the text, so the
// chain's time grows with the matching pairs times the text's length, not with the dictionary's size.
void BM_CadeiaTextoLongo(benchmark::State& estado) {
  const auto casam = static_cast<std::size_t>(estado.range(0));
  std::string longo;
  for (std::size_t k = 0, palavra = 0; k < 15; ++k) {
    longo += kTexto;
    for (; palavra < casam * (k + 1) / 15; ++palavra) longo += fmt::format(" palavra{}", palavra);
    longo += ' ';
  }
  auto d = dicionario_com(10'000);
  for (std::size_t k = 0; k < casam; ++k) d.correcoes[3 + k] = {fmt::format("palavra{}", k), fmt::format("Palavra {}", k)};
  base::Protegido<dicionario::Dicionario> dic{std::move(d)};
  base::Protegido<atalhos::ListaDeAtalhos> lista{kAtalhos};
  dicionario::CorrecoesProntas correcoes;
  atalhos::AtalhosProntos prontos;
  dicionario::correcoes_de(dic, correcoes);
  atalhos::atalhos_de(lista, prontos);
  for (auto _ : estado) {
    std::string t = texto::limpar_texto_ditado(longo);
    t = dicionario::aplicar_correcoes(*dicionario::correcoes_de(dic, correcoes), t);
    t = atalhos::expandir_atalhos(t, *atalhos::atalhos_de(lista, prontos));
    benchmark::DoNotOptimize(t);
  }
  estado.SetLabel(fmt::format("{} bytes, {} correções que casam de 10.000", longo.size(), casam));
}
BENCHMARK(BM_CadeiaTextoLongo)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_CorrecoesUmaPassadaPorPar(benchmark::State& estado) {
  const auto d = dicionario_com(static_cast<std::size_t>(estado.range(0)));
  for (auto _ : estado) {
    std::string t = texto::limpar_texto_ditado(kTexto);
    const auto trocar = [&](std::string_view de, std::string_view para) {
      if (auto novo = texto::substituir_palavra_ate(t, de, para, dicionario::kLimiteDoTextoCorrigido)) t = std::move(*novo);
    };
    for (const dicionario::Pacote* p : dicionario::pacotes_ativos(d))
      for (const dicionario::Par& par : p->correcoes) trocar(par.de, par.para);
    for (const dicionario::Correcao& c : d.correcoes) trocar(c.de, c.para);
    t = atalhos::expandir_atalhos(t, kAtalhos);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_CorrecoesUmaPassadaPorPar)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PrepararCorrecoes(benchmark::State& estado) {
  const auto d = dicionario_com(static_cast<std::size_t>(estado.range(0)));
  for (auto _ : estado) benchmark::DoNotOptimize(dicionario::preparar_correcoes(d));
}
BENCHMARK(BM_PrepararCorrecoes)->Arg(10000)->Unit(benchmark::kMillisecond);

// The anchor: split at white space, look each lower-cased word up once.
void BM_AncoraUmaPassadaPorPalavra(benchmark::State& estado) {
  const auto d = dicionario_com(static_cast<std::size_t>(estado.range(0)));
  std::unordered_map<std::string, std::string> busca;
  for (const auto& c : d.correcoes) busca.emplace(base::minusculas(c.de), c.para);
  for (auto _ : estado) {
    std::string saida;
    saida.reserve(kTexto.size());
    std::size_t inicio = 0;
    while (inicio < kTexto.size()) {
      std::size_t fim = kTexto.find(' ', inicio);
      if (fim == std::string::npos) fim = kTexto.size();
      const std::string palavra = base::minusculas(std::string_view(kTexto).substr(inicio, fim - inicio));
      const auto achado = busca.find(palavra);
      saida += achado == busca.end() ? kTexto.substr(inicio, fim - inicio) : achado->second;
      if (fim < kTexto.size()) saida += ' ';
      inicio = fim + 1;
    }
    benchmark::DoNotOptimize(saida);
  }
}
BENCHMARK(BM_AncoraUmaPassadaPorPalavra)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
