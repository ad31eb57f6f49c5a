// The floating bar's assembly: the bar over the application's windows, task runtime and clock, reading the
// shared state's settings and styles. Main thread, during setup.
#pragma once

#include <chrono>
#include <memory>

#include "nucleo/aplicativo.hpp"
#include "barra/barra.hpp"
#include "ditado/servicos.hpp"

namespace vozelo::app {

// Null where the program has no windows. `estado` outlives the bar (the bar is one of its members).
std::shared_ptr<barra::Barra> montar_barra(nucleo::Aplicativo& app, nucleo::AppState& estado);

// What the dictation asks of the bar: to show at the key, before the microphone opens, and to time its paint
// from the moment its page is sent what it paints (the recording or the microphone's failure), so a device
// that is slow to open is not taken for a stalled window. The dictation holds the bar weakly.
void ligar_barra_ao_ditado(ditado::ServicosDoDitado& ditado, const std::shared_ptr<barra::Barra>& barra);

// The bar's page is not needed for the panel's first paint, and in the one web process all pages share it
// would load beside the panel's: its window is set up once the panel has mounted (`front_montou`), or after
// this wait when the panel never tells. A dictation before then makes the window at its show.
inline constexpr std::chrono::milliseconds kEsperaPelaBarra{3000};
void agendar_barra_depois_do_painel(nucleo::Aplicativo& app);
// Sets the bar up from the current settings, the first time only. Any thread.
void criar_barra_uma_vez(nucleo::Aplicativo& app);
// Makes the bar window now and shows it (the onboarding's release of dictation); nothing without a bar. The
// bar posts the window work to the main loop itself, so any thread.
void mostrar_janela_da_barra(nucleo::AppState& estado);

}  // namespace vozelo::app
