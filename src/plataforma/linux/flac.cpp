/*
 * Encodes interleaved integer samples into a complete FLAC stream held in a string. Both public
 * methods go through one template that configures the encoder, feeds it slice by slice and
 * finishes it; they differ in where a slice comes from, either a pointer into the caller's samples
 * or a reused buffer of widened 16-bit values. The callbacks let libFLAC treat the string as a
 * seekable file. A failure carries the stage it happened in and a text.
 */
#include "plataforma/linux/flac.hpp"

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vozelo::plataforma::linux {
namespace {

// The in-memory file: posicao is where the next write lands, which is before the end of bytes
// after a seek back.
struct Saida {
  std::string bytes;
  std::size_t posicao = 0;
};

FLAC__StreamEncoderWriteStatus escrever(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t n,
                                        uint32_t, uint32_t, void* dados) {
  auto& s = *static_cast<Saida*>(dados);
  // Grows only when the write passes the end. With 100 bytes stored and posicao at 8, writing 34
  // bytes ends at 42 and overwrites in place.
  if (s.posicao + n > s.bytes.size()) s.bytes.resize(s.posicao + n);
  std::memcpy(s.bytes.data() + s.posicao, buffer, n);
  s.posicao += n;
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus buscar(const FLAC__StreamEncoder*, FLAC__uint64 pos, void* dados) {
  auto& s = *static_cast<Saida*>(dados);
  // The end itself is a valid position; one beyond it would leave a gap in the stream.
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

// The stream of `total` interleaved samples, which `fatia(inicio, n)` hands over n at a time (a pointer
// valid until the next call). How the samples are sliced does not change a byte of the stream.
template <class Fatia>
std::expected<std::string, FalhaFlac> codificar_em_fatias(const FormatoFlac& f, std::size_t total,
                                                          std::size_t quadros_por_fatia, Fatia&& fatia) {
  using E = FalhaFlac::Etapa;
  std::unique_ptr<FLAC__StreamEncoder, Liberar> e(FLAC__stream_encoder_new());
  if (!e) return std::unexpected(FalhaFlac{E::configuracao, "sem memória para o codificador"});
  // The chain stops at the first setting refused. These settings are accepted only before the
  // stream is initialised.
  bool ok = FLAC__stream_encoder_set_channels(e.get(), f.canais) &&
            FLAC__stream_encoder_set_bits_per_sample(e.get(), f.bits) &&
            FLAC__stream_encoder_set_sample_rate(e.get(), f.taxa) &&
            FLAC__stream_encoder_set_compression_level(e.get(), 5) &&
            FLAC__stream_encoder_set_blocksize(e.get(), f.bloco);
  // The estimate counts samples per channel: 96,000 interleaved samples in 2 channels give 48,000.
  // The test on canais also avoids a division by zero.
  if (f.canais > 0 && total % f.canais == 0)
    ok = ok && FLAC__stream_encoder_set_total_samples_estimate(e.get(), total / f.canais);
  if (!ok) return std::unexpected(FalhaFlac{E::configuracao, estado(e.get())});

  Saida saida;
  // Room for the samples' own size, which a stream worth sending stays under: the output then grows
  // without a copy, and only the bytes written touch memory.
  saida.bytes.reserve(total * ((f.bits + 7) / 8));
  const auto inicio = FLAC__stream_encoder_init_stream(e.get(), escrever, buscar, contar, nullptr, &saida);
  if (inicio != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    std::string texto = FLAC__StreamEncoderInitStatusString[inicio];
    if (inicio == FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR) texto += ": " + estado(e.get());
    return std::unexpected(FalhaFlac{E::configuracao, texto});
  }
  // Tested after the initialisation, so a refused format is reported as a configuration failure
  // first. The encoder is running by now and has to be finished.
  if (f.canais == 0 || total % f.canais != 0) {
    FLAC__stream_encoder_finish(e.get());
    return std::unexpected(FalhaFlac{E::codificacao, "amostras que não fecham um quadro"});
  }
  // libFLAC takes at most an unsigned count of frames per call.
  const std::size_t quadros = total / f.canais;
  // Counts in frames and multiplies by the channels to address samples. With 40,000 frames and
  // slices of 16,384, the calls carry 16,384, 16,384 and 7,232 frames.
  for (std::size_t q = 0; q < quadros; q += quadros_por_fatia) {
    const std::size_t n = std::min(quadros_por_fatia, quadros - q);
    if (!FLAC__stream_encoder_process_interleaved(e.get(), fatia(q * f.canais, n * f.canais),
                                                  static_cast<uint32_t>(n))) {
      // The state is read before finishing, which resets the encoder and would lose the reason.
      std::string texto = estado(e.get());
      FLAC__stream_encoder_finish(e.get());
      return std::unexpected(FalhaFlac{E::codificacao, texto});
    }
  }
  // Finishing flushes the last partial block and goes back to complete the header, so bytes is not
  // a whole stream before this succeeds.
  if (!FLAC__stream_encoder_finish(e.get()))
    return std::unexpected(FalhaFlac{E::serializacao, estado(e.get())});
  return std::move(saida.bytes);
}

}  // namespace

std::expected<std::string, FalhaFlac> CodificadorFlacLinux::codificar(const FormatoFlac& f,
                                                                       std::span<const std::int32_t> amostras) {
  // Slices of 1,048,576 frames, passed as pointers into the caller's samples without a copy.
  return codificar_em_fatias(f, amostras.size(), std::size_t{1} << 20,
                             [&](std::size_t inicio, std::size_t) { return amostras.data() + inicio; });
}

std::expected<std::string, FalhaFlac> CodificadorFlacLinux::codificar_pcm16(const FormatoFlac& f,
                                                                             std::span<const std::uint8_t> pcm) {
  // 16,384 frames a slice: the widened slice stays small and is reused, so no memory grows with the length.
  constexpr std::size_t kQuadrosPorFatia = 1u << 14;
  std::vector<FLAC__int32> largas;
  // Two bytes make a sample, so the total is half the byte count, rounded down.
  return codificar_em_fatias(f, pcm.size() / 2, kQuadrosPorFatia, [&](std::size_t inicio, std::size_t n) {
    largas.resize(n);
    const std::uint8_t* p = pcm.data() + 2 * inicio;
    // Low byte first, whatever the machine's order: 0x34 then 0xFF gives 0xFF34, which the signed
    // cast turns into -204 before it is widened.
    for (std::size_t i = 0; i < n; ++i)
      largas[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    return largas.data();
  });
}

}  // namespace vozelo::plataforma::linux
