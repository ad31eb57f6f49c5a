// The events the native side pushes to the pages (lib/eventos.hpp): every name an emitter may send, with the
// TypeScript type of its payload for the bridge module the build generates (tools/gerar_comandos_ts.cpp,
// web/src/comandos.gerado.ts), where the pages' listeners are typed from it. Record names are those of
// web/src/registros.ts (lib/resultados_dos_comandos.hpp lists them). A test reads the sources and fails on an
// emitted name missing here. Constants only.
#pragma once

#include <array>
#include <string_view>

namespace vozelo::lib::paginas {

struct EventoDaPagina {
  std::string_view nome;
  std::string_view carga;
};

inline constexpr std::array<EventoDaPagina, 18> kEventos{{
    {"vozelo:estado", "EstadoDoDitado"},
    {"vozelo:nivel", "number"},
    {"vozelo:ditado", "{ fora_do_app: boolean; palavras: number }"},
    {"vozelo:modo-do-ditado", "ModoDoDitado | null"},
    {"vozelo:modo-trocado", "string"},
    {"vozelo:tecla", "{ nome: string; baixa: boolean }"},
    {"vozelo:teste_texto", "string"},
    {"vozelo:teste_erro", "string"},
    {"vozelo:conta", "null"},
    {"vozelo:cota", "Cota"},
    {"vozelo:sincronizou", "null"},
    {"vozelo:notas", "Nota[]"},
    {"vozelo:estilos", "Estilo[]"},
    {"vozelo:barra", "PerfilBarra"},
    {"vozelo:barra-ajuste", "boolean"},
    {"vozelo:atualizacao", "{ baixados: number; total: number }"},
    {"automatico-excecao", "string"},
    {"sugere-automatico", "null"},
}};

}  // namespace vozelo::lib::paginas
