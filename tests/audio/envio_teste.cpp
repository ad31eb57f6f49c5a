/*
 * Checks how a recorded WAV is made ready for upload: small ones go as they are, larger ones are
 * offered to a FLAC encoder, and the WAV is the fallback whenever that does not help. The fake
 * encoder returns a set answer and records its calls, so tests can tell a FLAC that was refused
 * from one that was not tried. Name, MIME type and bytes have to agree in every outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/envio.hpp"
#include "audio/wav.hpp"
#include "plataforma/teste/flac_teste.hpp"

namespace vozelo::audio {
namespace {

using plataforma::FalhaFlac;
using plataforma::teste::CodificadorFlacDeTeste;

// A valid mono 16 kHz WAV of exactly `tamanho` bytes (header included; `tamanho` even or odd by a LIST pad).
std::string wav_de_tamanho(std::size_t tamanho) {
  // Two bytes per sample after the header; an odd size loses half a sample in the division and
  // gets its last byte below.
  auto wav = *escrever_wav(std::vector<float>((tamanho - kCabecalhoWav) / 2, 0.25f));
  if (wav.size() < tamanho) wav.resize(tamanho, '\0');  // a stray trailing byte after the RIFF is ignored
  return wav;
}

TEST(PrepararEnvio, AbaixoDe2MiBVaiComoWavSemTentarFlac) {
  CodificadorFlacDeTeste flac;
  // One byte under 2 MiB (2,097,152) is the largest WAV that skips the encoder.
  auto wav = wav_de_tamanho(kLimiteSemCompressao - 1);
  ASSERT_EQ(wav.size(), 2'097'151u);
  const auto envio = preparar_envio_audio(wav, flac);
  EXPECT_EQ(envio.nome, "vozelo.wav");
  EXPECT_EQ(envio.mime, "audio/wav");
  EXPECT_EQ(envio.bytes, wav);
  EXPECT_TRUE(flac.chamadas().empty());
}

TEST(PrepararEnvio, A2MiBTentaFlacComBlocoFixo) {
  CodificadorFlacDeTeste flac;
  flac.responder(std::string("fLaC-pequeno"));
  // Exactly at the limit the encoder is tried, so the bound for skipping it is strict.
  const auto envio = preparar_envio_audio(wav_de_tamanho(kLimiteSemCompressao), flac);
  EXPECT_EQ(envio.nome, "vozelo.flac");
  EXPECT_EQ(envio.mime, "audio/flac");
  EXPECT_EQ(envio.bytes, "fLaC-pequeno");
  ASSERT_EQ(flac.chamadas().size(), 1u);
  const auto f = flac.chamadas()[0];
  EXPECT_EQ(f.bloco, 4096u);
  EXPECT_EQ(f.canais, 1u);
  EXPECT_EQ(f.taxa, 16'000u);
  EXPECT_EQ(f.bits, 16u);
}

TEST(PrepararEnvio, FlacQueNaoEncolheDeixaOWavSemLinha) {
  CodificadorFlacDeTeste flac;
  const auto wav = wav_de_tamanho(kLimiteSemCompressao);
  // As long as the WAV itself: FLAC has to be strictly smaller to be used. This is a normal
  // outcome, so nothing is logged.
  flac.responder(std::string(wav.size(), 'f'));
  testing::internal::CaptureStderr();
  const auto envio = preparar_envio_audio(wav, flac);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(envio.nome, "vozelo.wav");
  EXPECT_EQ(envio.bytes, wav);
}

TEST(PrepararEnvio, FalhasCaemNoWavComUmaLinha) {
  struct Caso {
    std::string wav;
    std::expected<std::string, FalhaFlac> resposta;
    std::string linha;
  };
  std::string quebrado = wav_de_tamanho(kLimiteSemCompressao);
  // Byte 20 starts the format tag in the WAV header, where 1 means integer PCM.
  quebrado[20] = 3;  // not integer PCM
  std::string sem_amostras = *escrever_wav({});
  // The padding takes the file to the limit so that compression is tried, while the header still
  // declares no samples.
  sem_amostras.resize(kLimiteSemCompressao, '\0');
  // The first two fail while the WAV is read. Their one-byte answer would win on size, so skipping
  // that check would show up as a FLAC upload. The other three cover each stage at which the
  // encoder can fail.
  const std::vector<Caso> casos{
      {quebrado, std::string("x"), "[audio] flac falhou, subindo wav mesmo: wav que não é PCM inteiro\n"},
      {sem_amostras, std::string("x"), "[audio] flac falhou, subindo wav mesmo: wav sem amostra pra comprimir\n"},
      {wav_de_tamanho(kLimiteSemCompressao), std::unexpected(FalhaFlac{FalhaFlac::Etapa::configuracao, "c"}),
       "[audio] flac falhou, subindo wav mesmo: config de flac invalida: c\n"},
      {wav_de_tamanho(kLimiteSemCompressao), std::unexpected(FalhaFlac{FalhaFlac::Etapa::codificacao, "d"}),
       "[audio] flac falhou, subindo wav mesmo: flac nao codificou: d\n"},
      {wav_de_tamanho(kLimiteSemCompressao), std::unexpected(FalhaFlac{FalhaFlac::Etapa::serializacao, "e"}),
       "[audio] flac falhou, subindo wav mesmo: flac nao serializou: e\n"},
  };
  for (const auto& c : casos) {
    CodificadorFlacDeTeste flac;
    flac.responder(c.resposta);
    testing::internal::CaptureStderr();
    const auto envio = preparar_envio_audio(c.wav, flac);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.linha);
    EXPECT_EQ(envio.nome, "vozelo.wav");
    EXPECT_EQ(envio.mime, "audio/wav");
    // Even a WAV that could not be read goes up byte for byte, with nothing repaired or trimmed.
    EXPECT_EQ(envio.bytes, c.wav);
  }
}

TEST(PrepararEnvio, OCodificadorRecebeAsAmostrasDoWavAlargadas) {
  // An encoder with only `codificar`: the default `codificar_pcm16` hands it the WAV's samples, each
  // signed 16-bit value widened, in order.
  struct Gravador final : plataforma::CodificadorFlac {
    std::vector<std::int32_t> recebidas;
    std::expected<std::string, FalhaFlac> codificar(const plataforma::FormatoFlac&,
                                                    std::span<const std::int32_t> amostras) override {
      recebidas.assign(amostras.begin(), amostras.end());
      return std::string("fLaC");
    }
  } flac;
  // Exactly enough samples to bring the WAV to the limit; one fewer and the encoder would not be
  // called.
  std::vector<float> amostras((kLimiteSemCompressao - kCabecalhoWav) / 2, 0.0f);
  const std::vector<float> pontas{1.0f, -1.0f, 0.5f, -0.5f, 0.0f, -0.25f};
  std::copy(pontas.begin(), pontas.end(), amostras.begin());
  const auto envio = preparar_envio_audio(*escrever_wav(amostras), flac);
  EXPECT_EQ(envio.nome, "vozelo.flac");
  ASSERT_EQ(flac.recebidas.size(), amostras.size());
  // Compared with the WAV writer's own conversion, so full scale of either sign has to survive the
  // widening.
  for (std::size_t i = 0; i < pontas.size(); ++i) EXPECT_EQ(flac.recebidas[i], amostra_pcm16(pontas[i])) << i;
  EXPECT_EQ(flac.recebidas[pontas.size()], 0);
}

TEST(PrepararEnvio, DeUmWavGuardadoDeixaOWavComoEstava) {
  CodificadorFlacDeTeste flac;
  const std::string pequeno = wav_de_tamanho(1'000);
  // Below the limit the encoder is not needed, so no answer has been set for it yet.
  EXPECT_EQ(preparar_envio_audio(pequeno, flac).bytes, pequeno);
  flac.responder(std::string("fLaC-pequeno"));
  const std::string grande = wav_de_tamanho(kLimiteSemCompressao);
  EXPECT_EQ(preparar_envio_audio(grande, flac).bytes, "fLaC-pequeno");
  // Compared with a newly built WAV, since comparing `grande` with itself would prove nothing.
  EXPECT_EQ(grande, wav_de_tamanho(kLimiteSemCompressao));  // the caller's WAV is left as it was
}

}  // namespace
}  // namespace vozelo::audio
