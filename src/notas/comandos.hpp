// The page commands of the notes: listar_notas, salvar_notas, ler_rascunho, salvar_rascunho (synchronous,
// main thread, one at a time) and notepad_abrir (a task that posts the window toggle to the main thread),
// with their registration in the dispatcher over the supplied data folder, known notes, event sender, loop
// and windows; and the notepad window.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "lib/loja.hpp"
#include "notas/juntar.hpp"
#include "notas/notas.hpp"
#include "plataforma/janelas.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::notas {

using Resposta = std::expected<base::json::Valor, std::string>;

// The `lista` argument as decoded, with the value the page sent, so the event echoes it exactly. The value
// is the call's own (it outlives the synchronous handler that reads it), not a copy of megabytes.
struct ListaRecebida {
  std::vector<Nota> notas;
  const base::json::Valor* original = nullptr;
};

Resposta listar_notas(const std::filesystem::path& pasta_de_dados, NotasConhecidas* conhecidas = nullptr);
// Writes, then emits "vozelo:notas" with the list as received (bodies uncut). A failed write rejects with
// its text and emits nothing. With `partida`, where the page's change started from, the change is laid
// over the file's list as it reads now (notas/juntar.hpp); when the file no longer holds that starting
// list the joined list is written and emitted, so both pages take it in. Without it the page's list
// replaces the file's.
Resposta salvar_notas(const std::filesystem::path& pasta_de_dados, ListaRecebida lista, std::uint64_t agora,
                      const lib::Emissor& emitir, NotasConhecidas* conhecidas = nullptr,
                      const Partida* partida = nullptr);

// Window "notepad": "notepad.html", "Vozelo, notas", 400 × 520 (at least 300 × 340), resizable, undecorated,
// always on top.
plataforma::AtributosDeJanela janela_do_notepad();

// The toggle, on the main thread: creates the window (focused) when there is none; hides it when it is on
// screen and not minimised; otherwise shows it, unminimises, focuses and keeps it on top. Failures ignored;
// nothing without windows (null).
void abrir_notepad(plataforma::Janelas* janelas);

// listar_notas, salvar_notas, ler_rascunho, salvar_rascunho, notepad_abrir.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::notas

template <>
struct vozelo::base::json::Conversor<vozelo::notas::ListaRecebida> {
  static std::expected<vozelo::notas::ListaRecebida, std::string> ler(const Valor& v) {
    auto notas = Conversor<std::vector<vozelo::notas::Nota>>::ler(v);
    if (!notas) return std::unexpected(std::move(notas.error()));
    return vozelo::notas::ListaRecebida{std::move(*notas), &v};
  }
  static Valor escrever(const vozelo::notas::ListaRecebida& l) { return l.original ? *l.original : Valor(); }
};
