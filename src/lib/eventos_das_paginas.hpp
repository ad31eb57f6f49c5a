// The events the native side pushes to the pages (lib/eventos.hpp): every name an emitter may send, with the
// TypeScript type of its payload for the bridge module the build generates (tools/gerar_comandos_ts.cpp,
// web/src/comandos.gerado.ts), where the pages' listeners are typed from it. Record names are those the tool
// writes into the same module from the native records' descriptions. The emitters take an `Evento`, made
// only at compile time from a name of this table, so a name missing here does not compile; a test reads the
// sources and fails on a line nobody emits. Constants only.
#pragma once

#include <array>
#include <string_view>

namespace vozelo::lib::paginas {

struct EventoDaPagina {
  std::string_view nome;
  std::string_view carga;
};

inline constexpr std::array<EventoDaPagina, 19> kEventos{{
    {"vozelo:estado", "EstadoDoDitado"},
    {"vozelo:nivel", "number"},
    {"vozelo:ditado", "DitadoConcluido"},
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
    {"vozelo:bandeja", "boolean"},
    {"automatico-excecao", "string"},
    {"sugere-automatico", "null"},
}};

constexpr bool no_quadro_de_eventos(std::string_view nome) {
  for (const EventoDaPagina& e : kEventos)
    if (e.nome == nome) return true;
  return false;
}

// The name of an event of `kEventos`. Its one constructor runs at compile time (a literal or a constant): a name
// the table lacks ends in the call below, which is not constant, so the program does not compile. Copies
// are plain values, free to pass to any thread.
class Evento {
 public:
  consteval Evento(const char* nome) : nome_(nome) {
    if (!no_quadro_de_eventos(nome_)) evento_fora_de_kEventos();
  }
  constexpr std::string_view nome() const { return nome_; }
  constexpr operator std::string_view() const { return nome_; }

 private:
  static void evento_fora_de_kEventos();  // never defined: only reached by a name the table lacks
  std::string_view nome_;
};

}  // namespace vozelo::lib::paginas
