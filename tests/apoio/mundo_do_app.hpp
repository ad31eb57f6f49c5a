// The shell's world for core tests: doubles of every platform facility, a hand-driven task runtime and
// clock, process values of the test's own, and the application handle over them.
#pragma once

#include <memory>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/relogio_manual.hpp"
#include "nucleo/aplicativo.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "plataforma/teste/aplicacao_falsa.hpp"
#include "plataforma/teste/bandeja_falsa.hpp"
#include "plataforma/teste/janelas_falsas.hpp"

namespace vozelo::teste {

struct MundoDoApp {
  PastaTemporaria raiz;
  std::filesystem::path pasta = raiz / "app.vozelo.desktop";
  plataforma::teste::AplicacaoFalsa aplicacao{pasta};
  plataforma::teste::JanelasFalsas janelas;
  plataforma::teste::BandejaFalsa bandeja;
  plataforma::teste::AgendadorManual tarefas;
  RelogioManual relogio;
  nucleo::ValoresDoProcesso processo;
  nucleo::Aplicativo app{aplicacao, tarefas, &janelas, &bandeja, nullptr, processo, relogio};

  // Places a state over the data folder, as setup does.
  nucleo::AppState& com_estado(lib::Config config = {}) {
    auto e = std::make_unique<nucleo::AppState>(pasta);
    e->config.trocar(std::move(config));
    app.guardar_estado(std::move(e));
    return *app.ler_estado();
  }
};

}  // namespace vozelo::teste
