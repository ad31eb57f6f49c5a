/*
 * Picks the bytes to upload for one recording, together with their file name and MIME type. Both
 * entry points try FLAC first and use the WAV whenever that attempt yields nothing. An attempt
 * locates the samples inside the WAV, hands them to the encoder and compares sizes; a reported
 * failure ends in a log line and not in an error for the caller.
 */
#include "audio/envio.hpp"

#include <cstdint>
#include <expected>
#include <optional>

#include <fmt/format.h>

#include "audio/leitor_wav.hpp"
#include "lib/diario.hpp"

namespace vozelo::audio {
namespace {

// Takes the bytes by value: a caller keeping its WAV pays one copy here, a caller giving it away
// pays only moves.
AudioParaEnvio como_wav(std::string wav) { return {std::move(wav), "vozelo.wav", "audio/wav"}; }

// The FLAC bytes, or the failure text of the attempt. The encoder takes the WAV's own sample bytes.
std::expected<std::string, std::string> comprimir(const std::string& bytes, plataforma::CodificadorFlac& flac) {
  DadosWav wav;
  if (auto erro = localizar_dados_wav({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, wav))
    return std::unexpected(std::move(*erro));
  if (wav.pcm.empty()) return std::unexpected("wav sem amostra pra comprimir");
  // `wav.pcm` is a view into `bytes`, which must stay alive and unchanged until the encoder
  // returns.
  const plataforma::FormatoFlac formato{wav.canais, wav.taxa, wav.bits, kBlocoFlac};
  auto codificado = flac.codificar_pcm16(formato, wav.pcm);
  if (!codificado) {
    using E = plataforma::FalhaFlac::Etapa;
    const std::string& texto = codificado.error().texto;
    switch (codificado.error().etapa) {
      case E::configuracao: return std::unexpected(fmt::format("config de flac invalida: {}", texto));
      case E::codificacao: return std::unexpected(fmt::format("flac nao codificou: {}", texto));
      case E::serializacao: return std::unexpected(fmt::format("flac nao serializou: {}", texto));
    }
  }
  return std::move(*codificado);
}

// The FLAC to send instead of the WAV: when the WAV reaches the line and the FLAC is smaller.
std::optional<AudioParaEnvio> como_flac(const std::string& wav, plataforma::CodificadorFlac& flac) {
  // A WAV of exactly 2,097,152 bytes is already tried.
  if (wav.size() < kLimiteSemCompressao) return std::nullopt;
  auto codificado = comprimir(wav, flac);
  if (!codificado) {
    lib::escrever_no_diario(fmt::format("[audio] flac falhou, subindo wav mesmo: {}", codificado.error()));
    return std::nullopt;
  }
  // Equal sizes keep the WAV.
  if (codificado->size() < wav.size()) return AudioParaEnvio{std::move(*codificado), "vozelo.flac", "audio/flac"};
  return std::nullopt;
}

}  // namespace

AudioParaEnvio preparar_envio_audio(const std::string& wav, plataforma::CodificadorFlac& flac) {
  if (auto f = como_flac(wav, flac)) return std::move(*f);
  return como_wav(wav);
}

AudioParaEnvio preparar_envio_audio(std::string&& wav, plataforma::CodificadorFlac& flac) {
  if (auto f = como_flac(wav, flac)) return std::move(*f);
  // Still whole here, since `como_flac` only reads it.
  return como_wav(std::move(wav));
}

}  // namespace vozelo::audio
