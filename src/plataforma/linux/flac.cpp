#include "plataforma/linux/flac.hpp"

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vozelo::plataforma::linux {
namespace {

struct Saida {
  std::string bytes;
  std::size_t posicao = 0;
};

FLAC__StreamEncoderWriteStatus escrever(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t n,
                                        uint32_t, uint32_t, void* dados) {
  auto& s = *static_cast<Saida*>(dados);
  if (s.posicao + n > s.bytes.size()) s.bytes.resize(s.posicao + n);
  std::memcpy(s.bytes.data() + s.posicao, buffer, n);
  s.posicao += n;
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus buscar(const FLAC__StreamEncoder*, FLAC__uint64 pos, void* dados) {
  auto& s = *static_cast<Saida*>(dados);
  if (pos > s.bytes.size()) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
  s.posicao = static_cast<std::size_t>(pos);
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus contar(const FLAC__StreamEncoder*, FLAC__uint64* pos, void* dados) {
  *pos = static_cast<const Saida*>(dados)->posicao;
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

struct Liberar {
  void operator()(FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete(e); }
};

std::string estado(const FLAC__StreamEncoder* e) {
  return FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(e)];
}

}  // namespace

std::expected<std::string, FalhaFlac> CodificadorFlacLinux::codificar(const FormatoFlac& f,
                                                                       std::span<const std::int32_t> amostras) {
  using E = FalhaFlac::Etapa;
  std::unique_ptr<FLAC__StreamEncoder, Liberar> e(FLAC__stream_encoder_new());
  if (!e) return std::unexpected(FalhaFlac{E::configuracao, "sem memória para o codificador"});
  bool ok = FLAC__stream_encoder_set_channels(e.get(), f.canais) &&
            FLAC__stream_encoder_set_bits_per_sample(e.get(), f.bits) &&
            FLAC__stream_encoder_set_sample_rate(e.get(), f.taxa) &&
            FLAC__stream_encoder_set_compression_level(e.get(), 5) &&
            FLAC__stream_encoder_set_blocksize(e.get(), f.bloco);
  if (f.canais > 0 && amostras.size() % f.canais == 0)
    ok = ok && FLAC__stream_encoder_set_total_samples_estimate(e.get(), amostras.size() / f.canais);
  if (!ok) return std::unexpected(FalhaFlac{E::configuracao, estado(e.get())});

  Saida saida;
  const auto inicio = FLAC__stream_encoder_init_stream(e.get(), escrever, buscar, contar, nullptr, &saida);
  if (inicio != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    std::string texto = FLAC__StreamEncoderInitStatusString[inicio];
    if (inicio == FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR) texto += ": " + estado(e.get());
    return std::unexpected(FalhaFlac{E::configuracao, texto});
  }
  if (f.canais == 0 || amostras.size() % f.canais != 0) {
    FLAC__stream_encoder_finish(e.get());
    return std::unexpected(FalhaFlac{E::codificacao, "amostras que não fecham um quadro"});
  }
  // libFLAC takes at most an unsigned count of frames per call; feed it in slices.
  const std::size_t quadros = amostras.size() / f.canais;
  constexpr std::size_t kFatia = 1u << 20;
  for (std::size_t q = 0; q < quadros; q += kFatia) {
    const std::size_t n = std::min(kFatia, quadros - q);
    if (!FLAC__stream_encoder_process_interleaved(e.get(), amostras.data() + q * f.canais,
                                                  static_cast<uint32_t>(n))) {
      std::string texto = estado(e.get());
      FLAC__stream_encoder_finish(e.get());
      return std::unexpected(FalhaFlac{E::codificacao, texto});
    }
  }
  if (!FLAC__stream_encoder_finish(e.get()))
    return std::unexpected(FalhaFlac{E::serializacao, estado(e.get())});
  return std::move(saida.bytes);
}

}  // namespace vozelo::plataforma::linux
