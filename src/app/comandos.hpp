// The page commands that belong to the shell itself, and their registration with the dispatcher. Each
// handler is a plain function of what the dispatcher supplies and of its decoded arguments;
// `registrar_comandos_do_nucleo` attaches them to their names. All are synchronous: main thread.
#pragma once

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "nucleo/aplicativo.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

inline constexpr std::size_t kMaximoDaAnotacao = 400;  // characters of a page's log line

lib::Config ler_config(nucleo::AppState& estado);
std::expected<void, std::string> salvar_config(nucleo::Aplicativo& app, nucleo::AppState& estado, lib::Config nova);
void tocar_som(nucleo::Aplicativo& app, nucleo::AppState& estado, const std::string& nome);
void front_montou(nucleo::Aplicativo& app);
void anota_no_diario(const std::string& texto);
// Whether a tray host shows the icon now (the panel then speaks of the tray; otherwise it offers the way out).
bool bandeja_presente(nucleo::Aplicativo& app);
// The files of the data folder this run holds (they did not read, nor did their backup), each with the text a
// save of it is refused with; empty while nothing is held.
std::vector<std::string> arquivos_retidos(nucleo::Aplicativo& app);
// The bar positions a page can choose, as [key, label] pairs in their fixed order.
std::vector<std::pair<std::string, std::string>> listar_ancoras();

void registrar_comandos_do_nucleo(lib::Despachante& despachante);

}  // namespace vozelo::app
