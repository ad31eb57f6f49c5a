/*
 * Finds the samples of a WAV by walking its chunks, and widens them when asked. `ler_wav_em` rests
 * on `localizar_dados_wav`, which does the checking and returns a view instead of a copy. The walk
 * remembers whether a format chunk has passed, since the data chunk can only be measured in frames
 * once the channel count is known, and it ends at the first data chunk.
 */
#include "audio/leitor_wav.hpp"

#include <cstddef>

namespace vozelo::audio {
namespace {

constexpr std::uint32_t kMaximoDeCanais = 8;
constexpr std::uint32_t kMaximaTaxa = 384'000;

// Reads little-endian numbers at positions the caller has already checked to be inside the bytes.
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t p) {
  return static_cast<std::uint16_t>(b[p] | (b[p + 1] << 8));
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t p) {
  // The casts come before the shifts so that a top byte of 0x80 or more does not reach the sign
  // bit of an int.
  return static_cast<std::uint32_t>(b[p]) | (static_cast<std::uint32_t>(b[p + 1]) << 8) |
         (static_cast<std::uint32_t>(b[p + 2]) << 16) | (static_cast<std::uint32_t>(b[p + 3]) << 24);
}
bool marca(std::span<const std::uint8_t> b, std::size_t p, const char (&m)[5]) {
  for (std::size_t i = 0; i < 4; ++i)
    if (b[p + i] != static_cast<std::uint8_t>(m[i])) return false;
  return true;
}

}  // namespace

std::optional<std::string> ler_wav_em(std::span<const std::uint8_t> b, Wav& saida) {
  saida = Wav{};
  DadosWav d;
  auto erro = localizar_dados_wav(b, d);
  // Copied before the error test, so a failure after a good format chunk still reports that
  // format, with no samples.
  saida.canais = d.canais;
  saida.taxa = d.taxa;
  saida.bits = d.bits;
  if (erro) return erro;
  const std::size_t n = d.pcm.size() / 2;
  saida.amostras.resize(n);
  // The cast to 16 bits restores the sign before widening: bytes FF FF become -1, not 65535.
  for (std::size_t i = 0; i < n; ++i) saida.amostras[i] = static_cast<std::int16_t>(le16(d.pcm, 2 * i));
  return std::nullopt;
}

std::optional<std::string> localizar_dados_wav(std::span<const std::uint8_t> b, DadosWav& saida) {
  saida = DadosWav{};
  if (b.size() < 12) return "wav curto demais";
  if (!marca(b, 0, "RIFF")) return "wav sem a marca RIFF";
  if (!marca(b, 8, "WAVE")) return "wav sem a marca WAVE";
  const std::uint32_t tamanho_riff = le32(b, 4);
  // The RIFF size counts everything after its own field; a file cut short cannot be trusted.
  if (tamanho_riff < 4 || static_cast<std::uint64_t>(tamanho_riff) + 8 > b.size())
    return "wav com tamanho RIFF que não bate com o arquivo";
  // Bytes past the declared RIFF size are ignored.
  const std::size_t fim = static_cast<std::size_t>(tamanho_riff) + 8;

  bool tem_fmt = false;
  std::size_t p = 12;
  while (true) {
    if (p + 8 > fim) return tem_fmt ? "wav sem bloco data" : "wav sem bloco fmt";
    const std::uint32_t tamanho = le32(b, p + 4);
    const std::size_t corpo = p + 8;
    // Compared by subtraction, which cannot wrap because the chunk header was just found to fit
    // before `fim`.
    if (tamanho > fim - corpo) return "wav com bloco maior que o arquivo";

    if (marca(b, p, "fmt ")) {
      if (tem_fmt) return "wav com dois blocos fmt";
      if (tamanho < 16) return "wav com bloco fmt curto";
      const std::uint16_t formato = le16(b, corpo);
      const std::uint16_t canais = le16(b, corpo + 2);
      const std::uint32_t taxa = le32(b, corpo + 4);
      const std::uint32_t bytes_por_segundo = le32(b, corpo + 8);
      const std::uint16_t alinhamento = le16(b, corpo + 12);
      const std::uint16_t bits = le16(b, corpo + 14);
      if (formato != 1) return "wav que não é PCM inteiro";
      if (canais == 0 || canais > kMaximoDeCanais) return "wav com número de canais inválido";
      if (taxa == 0 || taxa > kMaximaTaxa) return "wav com taxa inválida";
      if (bits != 16) return "wav que não é de 16 bits";
      // Mono needs 2 bytes per frame here, stereo 4; at 16,000 Hz mono the byte rate must then be
      // 32,000.
      if (alinhamento != canais * 2u) return "wav com tamanho de quadro inválido";
      if (bytes_por_segundo != static_cast<std::uint64_t>(taxa) * alinhamento)
        return "wav com bytes por segundo inválidos";
      saida.canais = canais;
      saida.taxa = taxa;
      saida.bits = bits;
      tem_fmt = true;
    } else if (marca(b, p, "data")) {
      if (!tem_fmt) return "wav com bloco data antes do fmt";
      const std::size_t quadro = static_cast<std::size_t>(saida.canais) * 2;
      if (tamanho % quadro != 0) return "wav com dados que não fecham um quadro";
      // With only a 16-byte format chunk before it, the data starts at 12 + 8 + 16 + 8 = 44. The
      // view is valid only as long as the caller's bytes.
      saida.pcm = b.subspan(corpo, tamanho);
      return std::nullopt;
    }
    // Chunks are padded to an even size; the pad byte may be missing only at the very end.
    const std::size_t proximo = corpo + tamanho + (tamanho & 1u);
    if (proximo > fim) return tem_fmt ? "wav sem bloco data" : "wav sem bloco fmt";
    p = proximo;
  }
}

}  // namespace vozelo::audio
