// Small pictures for tests: a 24-bit BMP of any declared size, a PNG that declares any size and holds no
// pixels, and a real PNG re-encoded from a BMP.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "perfil/imagem.hpp"

namespace vozelo::teste {

inline void le32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void le16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void be32(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 24-bit BMP of w x h pixels, bottom-up; without `pixels` only 16 bytes of pixel data follow the header.
inline std::string bmp(std::int32_t w, std::int32_t h, bool pixels = true) {
  const std::uint32_t linha = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  const std::uint32_t dados = pixels ? linha * static_cast<std::uint32_t>(h) : 16;
  std::string s = "BM";
  le32(s, 54 + dados);
  le32(s, 0);
  le32(s, 54);
  le32(s, 40);
  le32(s, static_cast<std::uint32_t>(w));
  le32(s, static_cast<std::uint32_t>(h));
  le16(s, 1);
  le16(s, 24);
  le32(s, 0);
  le32(s, dados);
  le32(s, 2835);
  le32(s, 2835);
  le32(s, 0);
  le32(s, 0);
  for (std::uint32_t i = 0; i < dados; ++i) s += static_cast<char>(i * 7);
  return s;
}

inline std::uint32_t crc32(std::string_view d) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char ch : d) {
    c ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Signature, an IHDR that declares w x h RGBA, and IEND: no pixel data at all.
inline std::string png_que_declara(std::uint32_t w, std::uint32_t h) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr = "IHDR";
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  be32(s, 13);
  s += ihdr;
  be32(s, crc32(ihdr));
  be32(s, 0);
  s += "IEND";
  be32(s, crc32("IEND"));
  return s;
}

inline std::string png(std::int32_t w, std::int32_t h) { return *perfil::para_png(bmp(w, h)); }

}  // namespace vozelo::teste
