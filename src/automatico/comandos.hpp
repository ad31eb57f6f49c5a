// The page commands of automatic mode: apps_dos_modos, lugares_vistos, app_no_modo and app_fora_do_modo,
// with their registration (automatico/registro_de_comandos.cpp). Synchronous (main thread). An edit is made on a copy of the map
// and written first, under the file's commit mutex; memory takes the edited map only when the write worked,
// so a rejected call changed nothing.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "automatico/mapa.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::automatico {

using Resposta = std::expected<base::json::Valor, std::string>;

Resposta apps_dos_modos(const GuardaDoMapa& mapa, const estilos::GuardaDeEstilos& estilos);
Resposta lugares_vistos(const GuardaDeLugares& lugares, const GuardaDoMapa& mapa,
                        const estilos::GuardaDeEstilos& estilos);
Resposta app_no_modo(const std::filesystem::path& pasta_de_dados, GuardaDoMapa& mapa,
                     const estilos::GuardaDeEstilos& estilos, std::string_view chave, std::string_view modo);
Resposta app_fora_do_modo(const std::filesystem::path& pasta_de_dados, GuardaDoMapa& mapa,
                          const estilos::GuardaDeEstilos& estilos, std::string_view chave);

// The four commands over the supplied map, places seen, styles and data folder.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::automatico
