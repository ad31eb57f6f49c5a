/*
 * Generated sine tones go through the Linux FLAC encoder, and the resulting bytes are checked by
 * decoding them with libFLAC's own stream decoder. The float tone first becomes 16-bit samples
 * through the project's WAV writer and reader, so a lossless result can be compared integer by
 * integer. Other tests cover a refused configuration, the choice of FLAC for a long recording, and
 * the equality of the two encoding entry points, one fed widened samples and the other raw PCM
 * bytes.
 */
#include <numbers>
#include <gtest/gtest.h>

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/envio.hpp"
#include "audio/wav.hpp"
#include "plataforma/linux/flac.hpp"

namespace vozelo::plataforma::linux {
namespace {

// State shared by the decoder callbacks, which receive it as their untyped client pointer. `bytes`
// is borrowed, so the encoded string must outlive the decoding; `pos` is how much of it has been
// handed over.
struct Leitura {
  const std::string* bytes;
  std::size_t pos = 0;
  std::vector<std::int32_t> amostras;
  unsigned taxa = 0, canais = 0, bits = 0, bloco_min = 0, bloco_max = 0;
};

// The callbacks are lambdas without captures because libFLAC takes plain function pointers, so
// whatever they need travels through `leitura`. It must be fresh: `pos` and `amostras` are
// continued, not reset.
std::vector<std::int32_t> decodificar(const std::string& flac, Leitura& leitura) {
  leitura.bytes = &flac;
  auto* d = FLAC__stream_decoder_new();
  const auto ler = [](const FLAC__StreamDecoder*, FLAC__byte b[], size_t* n, void* u) {
    auto& l = *static_cast<Leitura*>(u);
    const std::size_t resta = l.bytes->size() - l.pos;
    // `*n` arrives as the buffer's capacity and leaves as the count delivered. End of stream is
    // reported only with zero bytes, after the last partial chunk went out on an earlier call.
    if (resta == 0) { *n = 0; return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM; }
    *n = std::min(*n, resta);
    std::memcpy(b, l.bytes->data() + l.pos, *n);
    l.pos += *n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  };
  const auto escrever = [](const FLAC__StreamDecoder*, const FLAC__Frame* f, const FLAC__int32* const canal[],
                           void* u) {
    auto& l = *static_cast<Leitura*>(u);
    // libFLAC delivers one array per channel. Walking frames outside and channels inside
    // interleaves them as in a WAV: left 0, right 0, left 1, right 1.
    for (unsigned i = 0; i < f->header.blocksize; ++i)
      for (unsigned c = 0; c < f->header.channels; ++c) l.amostras.push_back(canal[c][i]);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  };
  const auto metadados = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* u) {
    auto& l = *static_cast<Leitura*>(u);
    // `data` is a union, so `stream_info` may be read only for this block type.
    if (m->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    l.taxa = m->data.stream_info.sample_rate;
    l.canais = m->data.stream_info.channels;
    l.bits = m->data.stream_info.bits_per_sample;
    l.bloco_min = m->data.stream_info.min_blocksize;
    l.bloco_max = m->data.stream_info.max_blocksize;
  };
  const auto erro = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) { ADD_FAILURE(); };
  // The four null callbacks are seek, tell, length and end-of-file; without them libFLAC reads the
  // stream strictly forward.
  EXPECT_EQ(FLAC__stream_decoder_init_stream(d, ler, nullptr, nullptr, nullptr, nullptr, escrever, metadados,
                                             erro, &leitura),
            FLAC__STREAM_DECODER_INIT_STATUS_OK);
  EXPECT_TRUE(FLAC__stream_decoder_process_until_end_of_stream(d));
  FLAC__stream_decoder_delete(d);
  return leitura.amostras;
}

TEST(FlacLinux, CodificaSemPerdaComBlocoFixo) {
  std::vector<float> tom(16'000 * 3);
  for (std::size_t i = 0; i < tom.size(); ++i)
    tom[i] = 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(i) / 16'000.0));
  const auto wav = audio::ler_wav(*audio::escrever_wav(tom));
  CodificadorFlacLinux flac;
  const auto bytes = flac.codificar({1, 16'000, 16, 4096}, wav->amostras);
  ASSERT_TRUE(bytes) << bytes.error().texto;
  EXPECT_EQ(bytes->substr(0, 4), "fLaC");
  // Two bytes per sample is the plain PCM size: 48,000 samples make 96,000 bytes to beat.
  EXPECT_LT(bytes->size(), wav->amostras.size() * 2);
  Leitura l;
  EXPECT_EQ(decodificar(*bytes, l), wav->amostras);
  EXPECT_EQ(l.taxa, 16'000u);
  EXPECT_EQ(l.canais, 1u);
  EXPECT_EQ(l.bits, 16u);
  // 48,000 samples fill 11 blocks of 4096 and leave 2,944. STREAMINFO leaves the last block out of
  // its minimum, so both limits stay at 4096.
  EXPECT_EQ(l.bloco_min, 4096u);
  EXPECT_EQ(l.bloco_max, 4096u);
}

TEST(FlacLinux, ConfiguracaoRecusada) {
  CodificadorFlacLinux flac;
  const std::vector<std::int32_t> amostras(100, 0);
  const auto r = flac.codificar({1, 16'000, 16, 8}, amostras);  // block size below the format's minimum
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().etapa, FalhaFlac::Etapa::configuracao);
  EXPECT_FALSE(r.error().texto.empty());
}

TEST(FlacLinux, GravacaoLongaSobeComoFlac) {
  // 70 s of a quiet tone: past 2 MiB of WAV, and FLAC makes it smaller.
  std::vector<float> tom(16'000 * 70);
  for (std::size_t i = 0; i < tom.size(); ++i)
    tom[i] = 0.2f * static_cast<float>(std::sin(2 * std::numbers::pi * 180.0 * static_cast<double>(i) / 16'000.0));
  CodificadorFlacLinux flac;
  const auto envio = audio::preparar_envio_audio(*audio::escrever_wav(tom), flac);
  EXPECT_EQ(envio.nome, "vozelo.flac");
  EXPECT_EQ(envio.mime, "audio/flac");
  EXPECT_LT(envio.bytes.size(), audio::kLimiteSemCompressao);
}

TEST(FlacLinux, DosBytesDoWavDaOMesmoFluxoQueDasAmostrasAlargadas) {
  // Lengths around the block (4096), the slice of the 16-bit path (16,384 frames) and the slice of the
  // widened path (2^20 frames), mono and stereo: `codificar_pcm16` on a WAV's data chunk gives the very
  // bytes of `codificar` on the samples `ler_wav` widens from it, the old round trip.
  CodificadorFlacLinux flac;
  for (const unsigned canais : {1u, 2u}) {
    for (const std::size_t quadros : {1u, 4'095u, 4'096u, 4'097u, 16'384u, 16'385u, 3u * 16'384u + 100u, 1'100'000u}) {
      std::vector<float> tom(quadros * canais);
      for (std::size_t i = 0; i < tom.size(); ++i)
        tom[i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 210.0 * static_cast<double>(i) / 16'000.0));
      std::string wav = *audio::escrever_wav(tom);
      // Only header fields change: channels at offset 22, bytes per second at 28 (16,000 frames of
      // 4 bytes) and bytes per frame at 32. The data size stays right because the tone already
      // holds two samples per frame.
      if (canais == 2) {  // the writer's mono header, made stereo at the same sample bytes
        wav[22] = 2;
        const std::uint32_t bps = 16'000 * 4;
        std::memcpy(wav.data() + 28, &bps, 4);
        wav[32] = 4;
      }
      const auto lido = audio::ler_wav(wav);
      ASSERT_TRUE(lido) << lido.error();
      const FormatoFlac formato{canais, 16'000, 16, 4096};
      const auto antes = flac.codificar(formato, lido->amostras);
      // A view into `wav`, past its header; the string must stay alive and unchanged while it is
      // encoded.
      const std::span<const std::uint8_t> pcm(reinterpret_cast<const std::uint8_t*>(wav.data()) + audio::kCabecalhoWav,
                                              wav.size() - audio::kCabecalhoWav);
      const auto agora = flac.codificar_pcm16(formato, pcm);
      ASSERT_TRUE(antes && agora) << canais << " canal(is), " << quadros;
      // Comparing inside EXPECT_TRUE makes a failure print the case instead of both binary
      // streams.
      EXPECT_TRUE(*agora == *antes) << canais << " canal(is), " << quadros;
    }
  }
}

}  // namespace
}  // namespace vozelo::plataforma::linux
