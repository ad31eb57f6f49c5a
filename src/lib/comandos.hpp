// The page commands that belong to the shell itself, and their registration with the dispatcher.
// Each handler is a plain function of its decoded arguments; `registrar_comandos_do_nucleo` attaches them to
// their names. Threads: as the dispatcher says (every command here is synchronous, on the main thread).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lib/despacho.hpp"

namespace vozelo::lib {

// The bar positions a page can choose, as [key, label] pairs in their fixed order.
std::vector<std::pair<std::string, std::string>> listar_ancoras();

void registrar_comandos_do_nucleo(Despachante& despachante);

}  // namespace vozelo::lib
