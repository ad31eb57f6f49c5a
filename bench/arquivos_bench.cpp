// The notes and history files at sizes far past daily use: loading 10,000 notes, saving 1,000 (the atomic
// write with its flush and the backup copy included), loading a 10,000-entry history; each beside the same
// file parsed by a general JSON library (nlohmann's DOM parse) in the same run as the anchor.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/arquivo.hpp"
#include "base/chave_unica.hpp"
#include "base/registro.hpp"
#include "historico/historico.hpp"
#include "notas/notas.hpp"
#include "notas_de_exemplo.hpp"

namespace {

using namespace vozelo;
namespace fs = std::filesystem;

using bancada::notas_de_exemplo;
using bancada::Pasta;

historico::Lista historico_de_exemplo(std::size_t n) {
  historico::Lista lista;
  for (std::size_t k = 0; k < n; ++k)
    lista.push_back({fmt::format("Ditado {}: então eu falei com a equipe sobre o relatório e o prazo de entrega.", k),
                     1200 + k, 1765950000 + k, k % 10 == 0 ? std::optional<std::string>(fmt::format("id-{}", k)) : std::nullopt,
                     k % 10 == 0 ? std::optional<std::string>("sem conexão") : std::nullopt});
  return lista;
}

// A file of the data folder: its name, its example content of n entries and its loader.
struct Tipo {
  std::string_view nome;
  std::string (*exemplo)(std::size_t n);
  void (*carregar)(const fs::path& pasta);
};

const Tipo kNotas{"notas.json", [](std::size_t n) { return base::json::texto_bonito(notas_de_exemplo(n)); },
                  [](const fs::path& pasta) { benchmark::DoNotOptimize(notas::carregar_notas(pasta)); }};
const Tipo kHistorico{"historico.json", [](std::size_t n) { return base::json::texto_bonito(historico_de_exemplo(n)); },
                      [](const fs::path& pasta) { benchmark::DoNotOptimize(historico::carregar_historico(pasta)); }};

fs::path com_exemplo(const Pasta& p, const Tipo& tipo, const benchmark::State& estado) {
  const fs::path arquivo = p.dados / tipo.nome;
  (void)base::escrever_atomico(arquivo, tipo.exemplo(static_cast<std::size_t>(estado.range(0))));
  return arquivo;
}

void BM_Carregar(benchmark::State& estado, const Tipo& tipo) {
  Pasta p;
  com_exemplo(p, tipo, estado);
  for (auto _ : estado) tipo.carregar(p.dados);
}
BENCHMARK_CAPTURE(BM_Carregar, notas, kNotas)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Carregar, historico, kHistorico)->Arg(10000)->Unit(benchmark::kMillisecond);

// The anchor: the same file read and parsed into nlohmann's own document.
void BM_AncoraNlohmann(benchmark::State& estado, const Tipo& tipo) {
  Pasta p;
  const fs::path arquivo = com_exemplo(p, tipo, estado);
  for (auto _ : estado) {
    const auto texto = base::ler_arquivo(arquivo);
    benchmark::DoNotOptimize(nlohmann::json::parse(*texto));
  }
}
BENCHMARK_CAPTURE(BM_AncoraNlohmann, notas, kNotas)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AncoraNlohmann, historico, kHistorico)->Arg(10000)->Unit(benchmark::kMillisecond);

// Over a file of the same notes, as a save from the notepad does (the atomic write, its flushes and the
// backup copy included).
void BM_GravarNotas(benchmark::State& estado) {
  Pasta p;
  const auto lista = notas_de_exemplo(static_cast<std::size_t>(estado.range(0)));
  notas::NotasConhecidas conhecidas;  // as the program keeps it: the file it wrote need not be parsed again
  (void)notas::gravar_notas(p.dados, lista, 1, &conhecidas);
  for (auto _ : estado) benchmark::DoNotOptimize(notas::gravar_notas(p.dados, lista, 1, &conhecidas));
}
BENCHMARK(BM_GravarNotas)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
