// The user's automatic-mode map ("automatico.json", local only, backed up, never marked for the
// synchronisation), its two edits, the per-mode listings, the manual exception, the choice of a dictation's
// mode and the one-time suggestion to turn automatic mode on.
//
// Shared-state members and their locks (each a `base::Protegido`; the map and the styles are stores,
// `base::Arquivado`): `mapa_automatico`, `excecao_manual`, `lugares_visitados`, `ultimo_app`, plus `estilos`.
// Where two are held together the order is `ultimo_app`, `excecao_manual`, `mapa_automatico`, `estilos`;
// `lugares_visitados` is always taken alone. No lock is held across a file write: the map's writers hold its
// commit mutex instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automatico/listagens.hpp"
#include "automatico/lugar.hpp"
#include "base/arquivado.hpp"
#include "base/json.hpp"
#include "base/protegido.hpp"
#include "estilos/comandos.hpp"
#include "lib/config.hpp"
#include "lib/loja.hpp"

namespace vozelo::automatico {

// (place key, mode key)
using Excecao = std::optional<std::pair<std::string, std::string>>;

// The map and the commit mutex of "automatico.json" (see base/arquivado.hpp).
using GuardaDoMapa = base::Arquivado<MapaDoUsuario>;
using GuardaDaExcecao = base::Protegido<Excecao>;
// This run's places of transcribed dictations, in order of first appearance.
using GuardaDeLugares = base::Protegido<std::vector<Lugar>>;
using GuardaDoUltimoApp = base::Protegido<Lugar>;

// Saves the settings and installs them in memory (the shell's `aplicar_config` / settings commit).
using SalvarConfig = std::function<std::expected<void, std::string>(lib::Config)>;

// "automatico.json" as its map reads, or nothing when it is absent or does not read.
std::optional<MapaDoUsuario> ler_arquivo_do_automatico(const std::filesystem::path& pasta_de_dados);

// The store of "automatico.json", judged by that reading (kept in `lido` when given); backed up by its
// writers, left out of the whole-folder restore.
lib::DeclaracaoDeLoja declaracao_do_automatico(std::optional<MapaDoUsuario>* lido = nullptr);
// The same, or an empty map. Never fails.
MapaDoUsuario carregar_automatico(const std::filesystem::path& pasta_de_dados);
std::expected<void, std::string> gravar_automatico(const std::filesystem::path& pasta_de_dados,
                                                   const MapaDoUsuario& mapa);

void colocar_app_no_modo(MapaDoUsuario& mapa, std::string_view chave, std::string_view modo);
void tirar_app_do_modo(MapaDoUsuario& mapa, std::string_view chave);

// The `AppDoModo` entries of one mode, as a JSON array.
base::json::Valor apps_do_modo(std::string_view modo, const MapaDoUsuario& mapa);
// Style id → its list; takes `mapa_automatico`, then `estilos`.
base::json::Valor listar_apps_dos_modos(const GuardaDoMapa& mapa, const estilos::GuardaDeEstilos& estilos);

// The label shown while recording at a place with automatic mode on: the `nome` of the style of the place's
// mode (the mode key when no style has it), or nothing when the place has no mode. Ignores the manual
// exception. Takes `mapa_automatico`, releases it, then takes `estilos`.
std::optional<std::string> rotulo_do_lugar(const Lugar& lugar, const GuardaDoMapa& mapa,
                                           const estilos::GuardaDeEstilos& estilos);

bool deve_sugerir_automatico(const std::vector<Lugar>& lugares);

// The mode of a dictation to `ultimo` under `config` (copies the caller took under their own locks); takes
// `excecao_manual` and, inside it, `mapa_automatico`. Drops an exception of another place.
std::string modo_do_ditado(const lib::Config& config, const Lugar& ultimo, GuardaDaExcecao& excecao,
                           const GuardaDoMapa& mapa);

// The first step of applying new settings: with automatic mode on in both and a different mode, remembers the
// new mode for the place of the latest dictation and emits "automatico-excecao" (or logs that no place is
// known). Takes `ultimo_app`, then `excecao_manual`, one at a time.
void anotar_excecao_manual(const lib::Config& atual, const lib::Config& nova, const GuardaDoUltimoApp& ultimo_app,
                           GuardaDaExcecao& excecao, const lib::Emissor& emitir);

// After a transcribed dictation whose place has an executable name: notes the place and, when automatic
// mode is off and was never suggested and the places seen span two built-in modes, marks the settings
// (`salvar_config`), logs and emits "sugere-automatico" with null. `config` is the copy in force;
// `sugestao_feita` remembers the suggestion for this run, so settings that cannot be written do not make it
// repeat at every dictation.
void anotar_lugar_e_sugerir(const Lugar& lugar, GuardaDeLugares& lugares, std::atomic<bool>& sugestao_feita,
                            const lib::Config& config, const SalvarConfig& salvar_config,
                            const lib::Emissor& emitir);

}  // namespace vozelo::automatico
