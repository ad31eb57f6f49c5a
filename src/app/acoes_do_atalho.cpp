/*
 * Runs the hotkey's dictation actions on the event thread, each forwarded to the dictation or
 * settings code inside one wrapper that turns an exception into a log line.
 */
#include "app/acoes_do_atalho.hpp"

#include <exception>

#include <fmt/format.h>

#include "ditado/ditado.hpp"
#include "lib/diario.hpp"
#include "nucleo/aplicar_config.hpp"

namespace vozelo::app {
namespace {

// Nothing may escape into the event thread: a failure is logged and the thread goes on.
template <class F>
void sem_excecao(std::string_view acao, F&& f) noexcept {
  try {
    f();
  } catch (const std::exception& e) {
    lib::escrever_no_diario(fmt::format("[ditado] {} falhou: {}", acao, e.what()));
  } catch (...) {
    // Reached by thrown values not derived from std::exception, which carry no text, so only the
    // action's name is logged. Without this branch they would hit noexcept and end the program.
    lib::escrever_no_diario(fmt::format("[ditado] {} falhou", acao));
  }
}

}  // namespace

void AcoesDoAtalho::iniciar_ditado() { sem_excecao("inicio", [&] { ditado::iniciar_ditado(app_); }); }
void AcoesDoAtalho::soltar_ditado() { sem_excecao("soltura", [&] { ditado::soltar_ditado(app_); }); }
void AcoesDoAtalho::trocar_modo_por_atalho() {
  sem_excecao("troca de modo", [&] { nucleo::trocar_modo_por_atalho(app_); });
}
void AcoesDoAtalho::emitir_estado_travado() { sem_excecao("trava", [&] { ditado::emitir_estado_travado(app_); }); }

}  // namespace vozelo::app
