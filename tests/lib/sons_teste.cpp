/*
 * Checks the interface sounds: the WAV bytes made for each name, the tones they are built from,
 * and their playing through a TocadorDeSom. Sounds are looked up by name and their buffers are
 * shared between calls, so the tests can compare addresses to tell whether a sound was built
 * again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/sons.hpp"

namespace vozelo::lib {
namespace {

// Reads four bytes as little-endian, the order WAV uses: DE 20 00 00 gives 222 + 32 * 256 = 8414.
// The top byte is cast before the shift because, as an int, a value of 0x80 or more would reach
// the sign bit. The caller must keep at + 3 inside the span.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(Sons, TamanhosECabecalhoDosWav) {
  struct Caso {
    const char* nome;
    std::size_t bytes;
  };
  // Each size is the 44-byte header plus two bytes a sample: tecla has (2512 - 44) / 2 = 1234
  // samples, 28 ms at 44100 Hz rounded down.
  for (const Caso& c : {Caso{"abrir", 8422}, Caso{"fechar", 8422}, Caso{"tecla", 2512}, Caso{"certo", 16802},
                        Caso{"abertura", 229364}}) {
    const auto wav = bytes_do_som(c.nome);
    ASSERT_EQ(wav.size(), c.bytes) << c.nome;
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32(wav, 4), c.bytes - 8);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(wav, 16), 16u);
    EXPECT_EQ(u32(wav, 20), 1u | 1u << 16);  // PCM, mono
    EXPECT_EQ(u32(wav, 24), 44100u);
    EXPECT_EQ(u32(wav, 28), 88200u);
    // Two 16-bit fields read as one number: 2 bytes per sample frame in the low half, 16 bits per
    // sample in the high half.
    EXPECT_EQ(u32(wav, 32), 2u | 16u << 16);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(wav, 40), c.bytes - 44);
  }
  EXPECT_TRUE(bytes_do_som("Abrir").empty());
}

TEST(Sons, TonsComecamETerminamSemEstalo) {
  for (const auto& tom : {gerar_tom(620, 950, 95, 0.16f), gerar_tom(1500, 1250, 28, 0.09f),
                          gerar_tom(990, 990, 120, 0.13f)}) {
    EXPECT_LE(std::abs(tom.front()), 300);
    EXPECT_LE(std::abs(tom.back()), 300);
    int maior = 0;
    for (const auto a : tom) maior = std::max(maior, std::abs(static_cast<int>(a)));
    EXPECT_GT(maior, 2000);
  }
  // 70 ms at 44100 samples a second is 3087 samples, and 120 ms is 5292.
  EXPECT_EQ(gerar_tom(660, 660, 70, 0.13f).size(), 3087u);
  EXPECT_EQ(gerar_tom(990, 990, 120, 0.13f).size(), 5292u);
}

// Keeps the address of each buffer it is given, not the bytes, so equal entries prove the same
// buffer was reused. The lock is needed because eight threads play at once.
struct Gravador : plataforma::TocadorDeSom {
  std::mutex trava;
  std::vector<const std::uint8_t*> tocados;
  void tocar(std::span<const std::uint8_t> wav) override {
    std::lock_guard t(trava);
    tocados.push_back(wav.data());
  }
};

TEST(Sons, CadaSomEConstruidoUmaVezETocadoPeloTocadorDado) {
  Gravador gravador;
  std::vector<std::jthread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&gravador] { som_certo(&gravador); });
  // Clearing joins the threads, so the eight som_certo entries come first and the later reads of
  // tocados need no lock.
  threads.clear();
  som_abrir(&gravador);
  EXPECT_FALSE(tocar_som_por_nome(&gravador, "desconhecido"));
  EXPECT_TRUE(tocar_som_por_nome(&gravador, "tecla"));
  som_fechar(nullptr);  // no player: nothing played, no crash
  // True means the name is known, not that anything was heard, so the count below stays at 8 + 2 =
  // 10.
  EXPECT_TRUE(tocar_som_por_nome(nullptr, "tecla"));
  ASSERT_EQ(gravador.tocados.size(), 10u);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(gravador.tocados[i], gravador.tocados[0]);
  EXPECT_EQ(gravador.tocados[8], bytes_do_som("abrir").data());
}

}  // namespace
}  // namespace vozelo::lib
