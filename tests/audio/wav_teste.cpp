/*
 * Checks the WAV code in both directions. escrever_wav turns floats into a 44-byte header and
 * 16-bit samples, ler_wav turns such bytes back into integers, and localizar_dados_wav finds the
 * same samples without copying them. The refusal tests damage one valid file in one way at a time.
 * The stereo files are assembled by hand because the writer's output is mono.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio/wav.hpp"

namespace vozelo::audio {
namespace {

// memcpy allows any offset, aligned or not. The bytes are taken in the machine's own order, so the
// checks expect a little-endian host, and the caller must keep p + 4 within the string.
std::uint32_t u32(const std::string& s, std::size_t p) {
  std::uint32_t v;
  std::memcpy(&v, s.data() + p, 4);
  return v;
}
std::int16_t i16(const std::string& s, std::size_t p) {
  std::int16_t v;
  std::memcpy(&v, s.data() + p, 2);
  return v;
}

TEST(EscreverWav, MapeiaAmostras) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> amostras{1.0f, -1.0f, 2.0f, 0.5f, nan, -0.5f, -3.0f};
  const auto wav = escrever_wav(amostras);
  ASSERT_TRUE(wav);
  ASSERT_EQ(wav->size(), 44u + 14u);
  // Values beyond 1 in either direction are limited first, and NaN becomes 0. The product with
  // 32767 is then cut towards zero: 0.5 * 32767 = 16383.5 gives 16383, and -0.5 gives -16383.
  const std::vector<std::int16_t> esperado{32767, -32767, 32767, 16383, 0, -16383, -32767};
  for (std::size_t i = 0; i < esperado.size(); ++i) EXPECT_EQ(i16(*wav, 44 + 2 * i), esperado[i]) << i;
}

TEST(EscreverWav, CabecalhoCanonico) {
  const auto vazio = escrever_wav({});
  ASSERT_TRUE(vazio);
  ASSERT_EQ(vazio->size(), 44u);
  // The RIFF size leaves out its own first 8 bytes, so an empty file of 44 bytes says 36.
  EXPECT_EQ(u32(*vazio, 4), 36u);
  EXPECT_EQ(u32(*vazio, 40), 0u);
  // The explicit length is needed because the literal contains zero bytes, at which a plain
  // conversion would stop.
  const std::string esperado("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\x3e\0\0\0\x7d\0\0\x02\0\x10\0data\0\0\0\0", 44);
  EXPECT_EQ(*vazio, esperado);

  const auto tres = escrever_wav(std::vector<float>(3, 0.0f));
  // Three samples take 6 bytes, which raises both sizes: 36 + 6 = 42 here and 6 in the data block.
  EXPECT_EQ(u32(*tres, 4), 42u);
  EXPECT_EQ(u32(*tres, 40), 6u);
}

TEST(LerWav, DevolveOQueOEscritorGravou) {
  const auto wav = escrever_wav(std::vector<float>{0.5f, -0.25f, 1.0f});
  const auto lido = ler_wav(*wav);
  ASSERT_TRUE(lido) << lido.error();
  EXPECT_EQ(lido->canais, 1);
  EXPECT_EQ(lido->taxa, 16'000u);
  EXPECT_EQ(lido->bits, 16);
  // The round trip returns the stored integers, not the floats: -0.25 * 32767 = -8191.75 was cut
  // to -8191.
  EXPECT_EQ(lido->amostras, (std::vector<std::int32_t>{16383, -8191, 32767}));
}

// Both helpers overwrite bytes in place and never lengthen the string, so the field must already
// lie inside it.
void poe32(std::string& s, std::size_t p, std::uint32_t v) { std::memcpy(s.data() + p, &v, 4); }
void poe16(std::string& s, std::size_t p, std::uint16_t v) { std::memcpy(s.data() + p, &v, 2); }

TEST(LerWav, RecusaCabecalhosETamanhosQueNaoBatem) {
  // Eight samples make a 60-byte file with a RIFF size of 52 and a data size of 16, the values
  // that the cases below contradict.
  const std::string bom = *escrever_wav(std::vector<float>(8, 0.1f));
  struct Caso {
    const char* nome;
    std::function<void(std::string&)> estragar;
  };
  // Each case should fail for its own reason alone. The odd data size therefore also corrects the
  // RIFF size (36 + 15) and the file length (44 + 15), leaving only 15 bytes that do not divide
  // into 2-byte samples. The huge sizes catch 32-bit wraparound: 0xFFFFFFF0 + 44 would wrap to 28,
  // which looks like a position inside the file.
  const std::vector<Caso> casos{
      {"vazio", [](std::string& s) { s.clear(); }},
      {"so o comeco", [](std::string& s) { s.resize(11); }},
      {"sem RIFF", [](std::string& s) { s[0] = 'X'; }},
      {"sem WAVE", [](std::string& s) { s[8] = 'X'; }},
      {"RIFF maior que o arquivo", [](std::string& s) { poe32(s, 4, 1'000); }},
      {"RIFF gigante", [](std::string& s) { poe32(s, 4, 0xFFFFFFFFu); }},
      {"cortado no meio dos dados", [](std::string& s) { s.resize(50); }},
      {"data maior que o RIFF", [](std::string& s) { poe32(s, 40, 1'000); }},
      {"data gigante", [](std::string& s) { poe32(s, 40, 0xFFFFFFF0u); }},
      {"fmt curto", [](std::string& s) { poe32(s, 16, 8); }},
      {"fmt gigante", [](std::string& s) { poe32(s, 16, 0xFFFFFFFFu); }},
      {"nao PCM", [](std::string& s) { poe16(s, 20, 3); }},
      {"zero canais", [](std::string& s) { poe16(s, 22, 0); }},
      {"taxa zero", [](std::string& s) { poe32(s, 24, 0); }},
      {"8 bits", [](std::string& s) { poe16(s, 34, 8); }},
      {"quadro errado", [](std::string& s) { poe16(s, 32, 4); }},
      {"bytes por segundo errados", [](std::string& s) { poe32(s, 28, 1); }},
      {"data impar", [](std::string& s) { poe32(s, 40, 15); poe32(s, 4, 36 + 15); s.resize(44 + 15); }},
      {"sem fmt", [](std::string& s) { std::memcpy(s.data() + 12, "junk", 4); }},
      {"sem data", [](std::string& s) { std::memcpy(s.data() + 36, "junk", 4); }},
  };
  for (const auto& c : casos) {
    // Every case starts from a fresh copy, so damage does not build up.
    std::string s = bom;
    c.estragar(s);
    const auto lido = ler_wav(s);
    EXPECT_FALSE(lido) << c.nome;
  }
}

TEST(LerWav, PulaBlocosDesconhecidosEAceitaEstereo) {
  // A stereo file with a LIST chunk of odd size (padded) between fmt and data.
  std::string s = "RIFF____WAVEfmt ";
  s += std::string("\x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0", 20);
  // The size field says 3 but the block takes 4 bytes. A reader that skipped only 3 would look for
  // the next block one byte too early.
  s += std::string("LIST\x03\0\0\0abc\0", 12);
  s += std::string("data\x08\0\0\0\x01\0\xff\xff\x00\x80\xff\x7f", 16);
  // Replaces the underscores once the length is known: 64 bytes in all, less 8, gives 56.
  poe32(s, 4, static_cast<std::uint32_t>(s.size() - 8));
  const auto lido = ler_wav(s);
  ASSERT_TRUE(lido) << lido.error();
  EXPECT_EQ(lido->canais, 2);
  EXPECT_EQ(lido->taxa, 44'100u);
  // The four values are two stereo frames, left interleaved. -32768 is read back unchanged even
  // though the writer limits full scale to -32767.
  EXPECT_EQ(lido->amostras, (std::vector<std::int32_t>{1, -1, -32768, 32767}));
}

TEST(LocalizarDadosWav, VistaDosBytesDoBlocoDataComOFormato) {
  // The stereo file with a LIST chunk: the view starts at the data chunk's body, inside the bytes given.
  std::string s = "RIFF____WAVEfmt ";
  s += std::string("\x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0", 20);
  s += std::string("LIST\x03\0\0\0abc\0", 12);
  s += std::string("data\x08\0\0\0\x01\0\xff\xff\x00\x80\xff\x7f", 16);
  poe32(s, 4, static_cast<std::uint32_t>(s.size() - 8));
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  DadosWav d;
  // The function returns an error text, so an empty optional means success.
  ASSERT_FALSE(localizar_dados_wav(bytes, d));
  EXPECT_EQ(d.canais, 2);
  EXPECT_EQ(d.taxa, 44'100u);
  EXPECT_EQ(d.bits, 16);
  // Equal pointers prove that pcm is a view and not a copy, so the input bytes must outlive d.
  EXPECT_EQ(d.pcm.data(), bytes.data() + s.size() - 8);
  EXPECT_EQ(d.pcm.size(), 8u);
  // The reader's refusals, with the reader's texts.
  std::string ruim = s;
  poe16(ruim, 20, 3);
  EXPECT_EQ(localizar_dados_wav({reinterpret_cast<const std::uint8_t*>(ruim.data()), ruim.size()}, d),
            std::optional<std::string>("wav que não é PCM inteiro"));
  // d still held the view from the successful call, so a refusal has to clear it or the caller
  // could read stale samples.
  EXPECT_TRUE(d.pcm.empty());
}

}  // namespace
}  // namespace vozelo::audio
