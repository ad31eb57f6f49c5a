// The notes' commands as a page calls them, at 1,000, 4,000 and 10,000 notes: `listar_notas` (the file read
// and the reply written as text), `salvar_notas` (the page's message parsed and decoded, the save, the file
// written with its flushes and backup copy, the event written as text) with 1 and 100 notes changed, over
// the list the file holds and over one the other page changed since; the merge of two pages' changes
// alone; and, as the anchor, the parse of the page's message that comes before the command.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "base/json.hpp"
#include "notas/comandos.hpp"
#include "notas/juntar.hpp"
#include "notas_de_exemplo.hpp"

namespace {

using namespace vozelo;
namespace fs = std::filesystem;
namespace json = base::json;
using notas::Nota;

using bancada::notas_de_exemplo;
using bancada::Pasta;

// `lista` with `quantas` notes changed, from the one at `de` on, every `passo` notes: a word added in the
// middle of the body and a later change time.
std::vector<Nota> mudada(std::vector<Nota> lista, std::size_t quantas, std::size_t de, std::string_view palavra) {
  const std::size_t passo = std::max<std::size_t>(1, lista.size() / quantas);
  for (std::size_t i = 0, k = de; i < quantas && k < lista.size(); ++i, k += passo) {
    std::string& c = lista[k].corpo;
    c.insert(c.find("revisado") + 8, fmt::format(" {}", palavra));
    lista[k].atualizada_em = "2026-12-17T08:00:00.000Z";
  }
  return lista;
}

// The page's message, as its text.
std::string mensagem(const std::vector<Nota>& lista, const std::vector<Nota>& base) {
  const notas::Partida p = notas::partida_de(base, lista);
  json::Valor args = json::Objeto{};
  args.por("lista", json::Conversor<std::vector<Nota>>::escrever(lista));
  args.por("base", json::Conversor<std::vector<Nota>>::escrever(p.antes));
  args.por("novas", json::Conversor<std::vector<std::string>>::escrever(p.novas));
  return json::compacto(args);
}

// What the dispatcher and the bridge do with a save: parse the message, decode its arguments, run the
// command, and write the event it sends as text.
void salvar(const Pasta& pasta, notas::NotasConhecidas& conhecidas, const std::string& texto) {
  const auto args = json::ler(texto);
  auto lista = json::Conversor<notas::ListaRecebida>::ler(*args->membro("lista"));
  notas::Partida partida{*json::Conversor<std::vector<Nota>>::ler(*args->membro("base")),
                         *json::Conversor<std::vector<std::string>>::ler(*args->membro("novas"))};
  const lib::Emissor emitir = [](lib::Evento, const json::Valor& dados) { benchmark::DoNotOptimize(json::compacto(dados)); };
  benchmark::DoNotOptimize(notas::salvar_notas(pasta.dados, std::move(*lista), 1, emitir, &conhecidas, &partida));
}

void BM_ListarNotas(benchmark::State& estado) {
  Pasta p;
  notas::NotasConhecidas conhecidas;
  (void)notas::gravar_notas(p.dados, notas_de_exemplo(static_cast<std::size_t>(estado.range(0))), 1, &conhecidas);
  for (auto _ : estado) benchmark::DoNotOptimize(json::compacto(*notas::listar_notas(p.dados, &conhecidas)));
}
BENCHMARK(BM_ListarNotas)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A save over the list the file holds (the common case): two lists saved in turn, each over the other.
void BM_SalvarNotas(benchmark::State& estado) {
  Pasta p;
  notas::NotasConhecidas conhecidas;
  const auto a = notas_de_exemplo(static_cast<std::size_t>(estado.range(0)));
  const auto b = mudada(a, static_cast<std::size_t>(estado.range(1)), 0, "aqui");
  const std::string para_b = mensagem(b, a), para_a = mensagem(a, b);
  (void)notas::gravar_notas(p.dados, a, 1, &conhecidas);
  bool em_a = true;
  for (auto _ : estado) {
    salvar(p, conhecidas, em_a ? para_b : para_a);
    em_a = !em_a;
  }
}
BENCHMARK(BM_SalvarNotas)->ArgsProduct({{1000, 4000, 10000}, {1, 100}})->Unit(benchmark::kMillisecond);

// The anchor: what the bridge does before the command, the page's message parsed into a document.
void BM_LerMensagemDasNotas(benchmark::State& estado) {
  const auto a = notas_de_exemplo(static_cast<std::size_t>(estado.range(0)));
  const std::string texto = mensagem(mudada(a, 1, 0, "aqui"), a);
  for (auto _ : estado) benchmark::DoNotOptimize(json::ler(texto));
}
BENCHMARK(BM_LerMensagemDasNotas)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A save over a list the other page changed since (as many notes as this one, half of them the same).
void BM_SalvarNotasJuntando(benchmark::State& estado) {
  Pasta p;
  notas::NotasConhecidas conhecidas;
  const std::size_t n = static_cast<std::size_t>(estado.range(0)), m = static_cast<std::size_t>(estado.range(1));
  const auto a = notas_de_exemplo(n);
  const auto deles = mudada(a, m, m / 2, "de lá");
  const std::string texto = mensagem(mudada(a, m, 0, "daqui"), a);
  for (auto _ : estado) {
    estado.PauseTiming();
    (void)notas::gravar_notas(p.dados, deles, 1, &conhecidas);
    estado.ResumeTiming();
    salvar(p, conhecidas, texto);
  }
}
BENCHMARK(BM_SalvarNotasJuntando)->ArgsProduct({{1000, 4000, 10000}, {1, 100}})->Unit(benchmark::kMillisecond);

// The merge alone (the lists already in memory).
void BM_JuntarNotas(benchmark::State& estado) {
  const std::size_t n = static_cast<std::size_t>(estado.range(0)), m = static_cast<std::size_t>(estado.range(1));
  const auto a = notas_de_exemplo(n);
  const auto deles = mudada(a, m, m / 2, "de lá");
  const auto nossa = mudada(a, m, 0, "daqui");
  const notas::Partida partida = notas::partida_de(a, nossa);
  for (auto _ : estado) {
    estado.PauseTiming();
    auto pagina = nossa;
    estado.ResumeTiming();
    benchmark::DoNotOptimize(notas::juntar_notas(partida, std::move(pagina), deles));
  }
}
BENCHMARK(BM_JuntarNotas)->ArgsProduct({{1000, 4000, 10000}, {1, 100}})->Unit(benchmark::kMillisecond);

}  // namespace
