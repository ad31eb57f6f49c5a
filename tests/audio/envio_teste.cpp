#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/envio.hpp"
#include "audio/wav.hpp"
#include "plataforma/teste/flac_teste.hpp"

namespace vozelo::audio {
namespace {

using plataforma::FalhaFlac;
using plataforma::teste::CodificadorFlacDeTeste;

// A valid mono 16 kHz WAV of exactly `tamanho` bytes (header included; `tamanho` even or odd by a LIST pad).
std::string wav_de_tamanho(std::size_t tamanho) {
  auto wav = *escrever_wav(std::vector<float>((tamanho - kCabecalhoWav) / 2, 0.25f));
  if (wav.size() < tamanho) wav.resize(tamanho, '\0');  // a stray trailing byte after the RIFF is ignored
  return wav;
}

TEST(PrepararEnvio, AbaixoDe2MiBVaiComoWavSemTentarFlac) {
  CodificadorFlacDeTeste flac;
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
  quebrado[20] = 3;  // not integer PCM
  std::string sem_amostras = *escrever_wav({});
  sem_amostras.resize(kLimiteSemCompressao, '\0');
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
    EXPECT_EQ(envio.bytes, c.wav);
  }
}

}  // namespace
}  // namespace vozelo::audio
