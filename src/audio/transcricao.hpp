// The transcription upload: one encoded recording and its metadata to the server function
// "/functions/v1/transcrever" as a multipart form ("audio", then "meta"), with a time limit that grows
// with the recording's size, and the reply read into `Resultado` or a failure `ErroDeTranscricao` whose
// text the user can read as it is. The call never retries, logs nothing and touches no shared state: the
// caller decides what to do with the quota, the text and the failure.
//
// Thread contract: any thread but the main one (it blocks for the whole exchange); calls may overlap.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "audio/envio.hpp"
#include "base/registro.hpp"
#include "nuvem/cota.hpp"
#include "plataforma/http.hpp"

namespace vozelo::audio {

struct Resultado {
  std::string texto;
  std::string cru;
  std::int64_t palavras = 0;
  std::optional<nuvem::Cota> cota;  // read strictly: an unreadable quota makes the reply unreadable
  bool limpeza_falhou = false;
};

// The longest transcript taken, in bytes, far above any real dictation; a reply with a longer `texto` or
// `cru` is the failure below.
inline constexpr std::size_t kMaiorTranscricao = std::size_t{1} << 20;
inline constexpr std::string_view kTranscricaoGrandeDemais =
    "a transcrição voltou grande demais pra ser um ditado (mais de 1 MB de texto)";

struct MetaDaTranscricao {
  std::string vocabulario;
  std::string instrucao;
  bool limpar = false;
  bool teste = false;
  float segundos = 0.0f;
  std::string modelo_stt;
  std::string modelo_limpeza;
};

struct PedidoDeTranscricao {
  audio::AudioParaEnvio audio;  // taken over: its bytes become the body without another copy
  MetaDaTranscricao meta;
  std::string chave_idem;  // one per recording, the same on its retry
  bool repeticao = false;  // true only on the second attempt
  std::function<void()> ao_partir = {};  // called once the request is built, just before it goes; may be empty
};

struct DestinoDaTranscricao {
  std::string endereco_base;  // no trailing slash
  std::string chave_publica;
};
// The values baked in at build time.
DestinoDaTranscricao destino_da_construcao();

namespace erro_de_transcricao {
struct Mensagem {
  std::string texto;
  bool operator==(const Mensagem&) const = default;
};
struct SessaoExpirada {
  bool operator==(const SessaoExpirada&) const = default;
};
struct CotaEstourada {
  std::optional<nuvem::Cota> cota;  // none: the empty quota
  bool operator==(const CotaEstourada&) const = default;
};
struct MuitosSeguidos {
  bool operator==(const MuitosSeguidos&) const = default;
};
}  // namespace erro_de_transcricao

using ErroDeTranscricao =
    std::variant<erro_de_transcricao::Mensagem, erro_de_transcricao::SessaoExpirada,
                 erro_de_transcricao::CotaEstourada, erro_de_transcricao::MuitosSeguidos>;

// The user's text of a failure; an exhausted quota is worded by `mensagem_de_cota_estourada` at `agora_ms`
// (Unix milliseconds), the empty quota standing in when the refusal carried none.
std::string texto_do_erro(const ErroDeTranscricao& erro, std::int64_t agora_ms);

// 45 s + 25 s per whole MiB of the encoded recording, at most 150 s.
std::chrono::seconds limite_da_transcricao(std::size_t bytes);

// The compact JSON of the metadata, keys in byte order of their names.
std::string texto_da_meta(const MetaDaTranscricao& meta);

// The request as it goes to the HTTP client.
plataforma::PedidoHttp pedido_de_transcricao(const DestinoDaTranscricao& destino, std::string_view token,
                                             PedidoDeTranscricao pedido);

std::expected<Resultado, ErroDeTranscricao> transcrever_audio(plataforma::ClienteHttp& cliente,
                                                              const DestinoDaTranscricao& destino,
                                                              std::string_view token, PedidoDeTranscricao pedido);

}  // namespace vozelo::audio

template <>
struct vozelo::base::json::Descricao<vozelo::audio::Resultado> {
  using R = vozelo::audio::Resultado;
  static constexpr auto campos = std::tuple{
      campo("texto", &R::texto),       campo("cru", &R::cru),   campo("palavras", &R::palavras),
      campo("cota", &R::cota),         campo("limpeza_falhou", &R::limpeza_falhou),
  };
};
