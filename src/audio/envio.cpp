#include "audio/envio.hpp"

#include <expected>

#include <fmt/format.h>

#include "audio/wav.hpp"
#include "lib/diario.hpp"

namespace vozelo::audio {
namespace {

AudioParaEnvio como_wav(std::string wav) { return {std::move(wav), "vozelo.wav", "audio/wav"}; }

// The FLAC bytes, or the failure text of the attempt.
std::expected<std::string, std::string> comprimir(const std::string& bytes, plataforma::CodificadorFlac& flac) {
  auto wav = ler_wav(bytes);
  if (!wav) return std::unexpected(wav.error());
  if (wav->amostras.empty()) return std::unexpected("wav sem amostra pra comprimir");
  const plataforma::FormatoFlac formato{wav->canais, wav->taxa, wav->bits, kBlocoFlac};
  auto codificado = flac.codificar(formato, wav->amostras);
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

}  // namespace

AudioParaEnvio preparar_envio_audio(std::string wav, plataforma::CodificadorFlac& flac) {
  if (wav.size() < kLimiteSemCompressao) return como_wav(std::move(wav));
  auto codificado = comprimir(wav, flac);
  if (!codificado) {
    lib::escrever_no_diario(fmt::format("[audio] flac falhou, subindo wav mesmo: {}", codificado.error()));
    return como_wav(std::move(wav));
  }
  if (codificado->size() < wav.size()) return {std::move(*codificado), "vozelo.flac", "audio/flac"};
  return como_wav(std::move(wav));
}

}  // namespace vozelo::audio
