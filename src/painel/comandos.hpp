// The admin dashboard's page command, `admin_painel` (a task): the dashboard of `carregar_painel_admin`
// as `PainelAdmin`, or its message. Without a backend it refuses as the dispatcher refuses a state it does
// not manage.
#pragma once

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::painel {

void registrar_comandos_do_painel(lib::Despachante& despachante);

}  // namespace vozelo::painel
