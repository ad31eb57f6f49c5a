// The settings record and "config.json": its 24 fields with their defaults, the file's exact format, the
// strict reading rules (object or array form), the migrations at load and the writer. The in-memory copy
// lives in `AppState` as a store (`GuardaDaConfig`: the record behind its own lock, plus the settings-commit
// mutex). These functions take no lock: the file is replaced atomically, so two writers never mix their
// bytes, and every writer that also installs its record in memory holds the store's commit mutex around
// "write, then install", so the file and the memory end with the same record.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/arquivado.hpp"
#include "base/registro.hpp"
#include "lib/declaracao_de_loja.hpp"

namespace vozelo::lib {

struct Config {
  std::string modelo_stt = "whisper-large-v3-turbo";
  std::string modelo_limpeza = "openai/gpt-oss-20b";
  std::string atalho = "Win+Alt";
  std::string modo = "prompt";
  bool modo_automatico = false;
  bool sugeriu_automatico = false;
  std::vector<std::string> abas_vistas;
  bool convite_feedback_visto = false;
  bool convite_instagram_visto = false;
  std::string atalho_modo;
  std::string tema = "escuro";
  std::string vocabulario = "WhatsApp, Instagram, YouTube, TikTok, LinkedIn, Gmail, Excel, PDF";
  bool limpeza_ligada = true;
  bool som_ligado = true;
  bool pausar_musica = true;
  std::string microfone;
  bool onboarding_visto = false;
  std::string nota_vista;
  std::string instalacao;
  bool barra_ligada = true;
  bool barra_sempre = true;
  std::string barra_ancora = "rodape";
  std::int32_t barra_x = 0;
  std::int32_t barra_y = 0;

  bool operator==(const Config&) const = default;
};

Config config_padrao();

// "config.json" as its record reads by the rules, or nothing when it is absent or does not read.
std::optional<Config> ler_arquivo_de_config(const std::filesystem::path& pasta_de_dados);

// The store of "config.json", judged by that reading (kept in `lido` when given).
DeclaracaoDeLoja declaracao_da_config(std::optional<Config>* lido = nullptr);

// The record to use for this run: the file read by the rules, defaults when it is absent or unreadable,
// then the migrations of `modelo_limpeza` and `atalho` (written back when the file exists). Never fails.
// `atalho_valido` tells a dictation hotkey the key handler accepts (`hotkey::validar_atalho` in the program).
using AtalhoValido = std::function<bool(std::string_view)>;
Config carregar_config(const std::filesystem::path& pasta_de_dados, const AtalhoValido& atalho_valido);
// The same over a record the caller has read already (`lido`: what `ler_arquivo_de_config` gave).
Config carregar_config(const std::filesystem::path& pasta_de_dados, std::optional<Config> lido,
                       const AtalhoValido& atalho_valido);

// Writes "config.json" (pretty, keys in declared order, no final line break) and its backup copy.
// Failure: the system's text.
std::expected<void, std::string> gravar_config(const std::filesystem::path& pasta_de_dados, const Config& c);

// Compact JSON of the record: the reply of `ler_config`.
std::string serializar_config(const Config& c);

// Reads a record from a JSON value by the rules (for the `nova` argument of `salvar_config`).
std::expected<Config, std::string> desserializar_config(const base::json::Valor& valor);

// Reads a record from a file's text (byte-order mark already dropped).
std::expected<Config, std::string> ler_config_de_texto(std::string_view texto);

// The pretty text of "config.json".
std::string texto_do_arquivo_de_config(const Config& c);

// The `config` member of `AppState`: the record and the settings-commit mutex, taken before the record's lock
// when both are held.
using GuardaDaConfig = base::Arquivado<Config>;

}  // namespace vozelo::lib

template <>
struct vozelo::base::json::Descricao<vozelo::lib::Config> {
  using C = vozelo::lib::Config;
  static constexpr bool aceita_lista = true;
  static constexpr auto campos = std::tuple{
      campo("modelo_stt", &C::modelo_stt),
      campo("modelo_limpeza", &C::modelo_limpeza),
      campo("atalho", &C::atalho),
      campo("modo", &C::modo),
      campo("modo_automatico", &C::modo_automatico),
      campo("sugeriu_automatico", &C::sugeriu_automatico),
      campo("abas_vistas", &C::abas_vistas),
      campo("convite_feedback_visto", &C::convite_feedback_visto),
      campo("convite_instagram_visto", &C::convite_instagram_visto),
      campo("atalho_modo", &C::atalho_modo),
      campo("tema", &C::tema),
      campo("vocabulario", &C::vocabulario),
      campo("limpeza_ligada", &C::limpeza_ligada),
      campo("som_ligado", &C::som_ligado),
      campo("pausar_musica", &C::pausar_musica),
      campo("microfone", &C::microfone),
      campo("onboarding_visto", &C::onboarding_visto),
      campo("nota_vista", &C::nota_vista),
      campo("instalacao", &C::instalacao),
      campo("barra_ligada", &C::barra_ligada),
      campo("barra_sempre", &C::barra_sempre),
      campo("barra_ancora", &C::barra_ancora),
      campo("barra_x", &C::barra_x),
      campo("barra_y", &C::barra_y),
  };
};
