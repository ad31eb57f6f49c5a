// From the start of a dictation's completion to its upload request being ready: the mode, instruction and
// vocabulary, the token, the key, whatever the completion starts beside the upload, and the request with
// the recording (FLAC above 2 MiB where the Linux encoder is built in). The time is taken inside the
// transcription call, as the request is handed over; the rest of the completion (a blank reply, so it ends
// idle) runs outside it. The platform is the in-memory doubles; the data folder a fresh temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <utility>
#include <vector>

#include "nucleo/aplicativo.hpp"
#include "ditado/conclusao.hpp"
#include "ditado/servicos.hpp"
#include "audio/transcricao.hpp"
#include "base/chave_unica.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "plataforma/teste/aplicacao_falsa.hpp"
#include "plataforma/teste/janelas_falsas.hpp"
#ifdef VOZELO_BENCH_LINUX
#include "plataforma/linux/flac.hpp"
#endif

namespace {

using namespace vozelo;
using Relogio = std::chrono::steady_clock;

audio::Gravacao gravacao_de(std::size_t segundos) {
  std::vector<float> v(segundos * 48'000, 0.0f);
  for (std::size_t i = 24'000; i + 24'000 < v.size(); ++i)
    v[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(i) / 48'000.0));
  audio::OficinaDaParada oficina;
  return *audio::processar_gravacao_no_lugar(v, 48'000, oficina);
}

void BM_ConclusaoAtePedido(benchmark::State& estado) {
  const std::filesystem::path raiz = std::filesystem::temp_directory_path() / ("vozelo-bench-" + base::chave_unica());
  const std::filesystem::path pasta = raiz / "app.vozelo.desktop";
  std::filesystem::create_directories(pasta);
  {
    plataforma::teste::AplicacaoFalsa aplicacao{pasta};
    plataforma::teste::JanelasFalsas janelas;
    plataforma::teste::AgendadorManual tarefas;
    nucleo::ValoresDoProcesso processo;
    nucleo::Aplicativo app{aplicacao, tarefas, &janelas, nullptr, nullptr, processo};
    auto e = std::make_unique<nucleo::AppState>(pasta);
    lib::Config config;
    config.onboarding_visto = true;
    e->config.trocar(config);
    app.guardar_estado(std::move(e));

    const audio::Gravacao g = gravacao_de(static_cast<std::size_t>(estado.range(0)));
    const audio::DestinoDaTranscricao destino{"http://127.0.0.1:9", "chave"};
    Relogio::time_point inicio;
    Relogio::duration medido{};
    auto s = std::make_shared<ditado::ServicosDoDitado>();
#ifdef VOZELO_BENCH_LINUX
    s->flac = std::make_shared<plataforma::linux::CodificadorFlacLinux>();
#endif
    s->token_valido = [] { return std::expected<std::string, conta::SemToken>("tok"); };
    s->transcrever = [&](std::string_view token, audio::PedidoDeTranscricao p)
        -> std::expected<audio::Resultado, audio::ErroDeTranscricao> {
      auto partir = std::exchange(p.ao_partir, nullptr);
      auto pedido = audio::pedido_de_transcricao(destino, token, std::move(p));
      benchmark::DoNotOptimize(pedido);
      medido = Relogio::now() - inicio;
      if (partir) partir();
      return audio::Resultado{" ", " ", 1, std::nullopt, false};
    };
    s->linhas = std::make_unique<ditado::LinhasDoDitado>();
    ditado::LinhasDoDitado* linhas = s->linhas.get();
    s->lancar_conclusao = [linhas](std::function<void()> f) { linhas->lancar(std::move(f)); };
    s->lancar_escrita = [linhas](std::function<void()> f) { linhas->escrever(std::move(f)); };
    app.ler_estado()->ditado = s;

    for (auto _ : estado) {
      audio::Gravacao copia = g;
      inicio = Relogio::now();
      ditado::concluir_ditado(app, std::move(copia), false, 0);
      estado.SetIterationTime(std::chrono::duration<double>(medido).count());
      (void)linhas->aguardar(std::chrono::seconds(10));  // dictations are seconds apart: no write still runs
    }
    estado.SetLabel(std::to_string(estado.range(0)) + " s");
    app.ler_estado()->ditado.reset();
    s.reset();  // joins what the completions started
  }
  std::error_code ec;
  std::filesystem::remove_all(raiz, ec);
}
BENCHMARK(BM_ConclusaoAtePedido)->Arg(10)->Arg(60)->Arg(120)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
