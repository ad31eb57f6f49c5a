// The registration of each area's page commands with the dispatcher, wired to the shared state: the
// handlers take the stores, the account or the services they need and the dispatcher supplies them (see
// lib/despacho.hpp). Main thread, while the application is built, before the first call.
#pragma once

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::app {

// ler_dicionario, salvar_dicionario, ler_pacotes.
void registrar_comandos_do_dicionario(lib::Despachante& despachante);

// ler_estilos, listar_modos, novo_id_de_estilo, salvar_estilos, restaurar_estilos, aprender_regra.
void registrar_comandos_de_estilos(lib::Despachante& despachante);

// apps_dos_modos, lugares_vistos, app_no_modo, app_fora_do_modo.
void registrar_comandos_automaticos(lib::Despachante& despachante);

// ler_atalhos, salvar_atalhos.
void registrar_comandos_de_atalhos(lib::Despachante& despachante);

// ler_estatisticas.
void registrar_comandos_de_estatisticas(lib::Despachante& despachante);

// Registers both commands. Without audio services in the shared state `mic_teste` is refused with the
// dispatcher's "state not managed" text and `listar_microfones` answers the empty list.
void registrar_comandos_de_audio(lib::Despachante& despachante);

// testar_texto (the text chain over the dictionary and the shortcuts).
void registrar_comandos_do_texto(lib::Despachante& despachante);

// o_que_aprendi.
void registrar_comandos_de_aprendizado(lib::Despachante& despachante);

// barra_area, barra_repousa, barra_pintou, barra_ajustar, barra_fixar_posicao, ler_perfil_barra. Without a
// bar in the shared state every one but ler_perfil_barra answers as for a missing window.
void registrar_comandos_da_barra(lib::Despachante& despachante);

// copiar, copiar_imagem, salvar_imagem, salvar_imagem_em, abrir_url, onboarding_libera_fora.
void registrar_comandos_de_sistema(lib::Despachante& despachante);

}  // namespace vozelo::app
