// The pages carried inside the program: every file of the built front end (web/dist), gzip-compressed at
// build time into a generated table and inflated on request. Any thread; no shared state; never blocks on
// anything but the inflation itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vozelo::plataforma {

// One file of the generated table.
struct PaginaComprimida {
  std::string_view caminho;            // "/index.html", "/assets/index-AbC123.js"
  std::string_view tipo;               // MIME type, with "; charset=utf-8" for text
  std::span<const std::uint8_t> gzip;  // the file's bytes, gzip-compressed
  std::size_t tamanho;                 // the file's size once inflated
};

// The generated table, sorted by path. Defined by the build's generated source.
std::span<const PaginaComprimida> paginas_comprimidas();

struct Pagina {
  std::vector<std::uint8_t> bytes;
  std::string tipo;
};

// The file at `caminho` (absolute, "/" then the path inside web/dist, no query), inflated. Nothing for an
// unknown path, for any path with an empty, "." or ".." segment or a backslash, and for a damaged entry.
std::optional<Pagina> procurar_pagina(std::string_view caminho);

}  // namespace vozelo::plataforma
