// Looks a page up in the generated table and inflates it with zlib. The table is immutable, so any thread.
#include "plataforma/paginas.hpp"

#include <zlib.h>

#include <algorithm>

namespace vozelo::plataforma {

namespace {

// Paths are compared against the table as they are; the checks below only keep odd forms out, so a lookup
// never depends on how someone else would resolve them.
bool caminho_aceitavel(std::string_view caminho) {
  if (caminho.size() < 2 || caminho.front() != '/') return false;
  if (caminho.find('\\') != std::string_view::npos || caminho.find('\0') != std::string_view::npos) return false;
  std::size_t inicio = 1;
  while (inicio <= caminho.size()) {
    const std::size_t fim = std::min(caminho.find('/', inicio), caminho.size());
    const std::string_view segmento = caminho.substr(inicio, fim - inicio);
    if (segmento.empty() || segmento == "." || segmento == "..") return false;
    inicio = fim + 1;
  }
  return true;
}

bool inflar(std::span<const std::uint8_t> gzip, std::vector<std::uint8_t>& saida) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(gzip.data());
  z.avail_in = static_cast<uInt>(gzip.size());
  // zlib refuses a null output pointer, which an empty vector may give; an empty file gets a spare byte.
  Bytef sobra = 0;
  z.next_out = saida.empty() ? &sobra : saida.data();
  z.avail_out = saida.empty() ? 1 : static_cast<uInt>(saida.size());
  const int r = inflate(&z, Z_FINISH);
  const bool inteiro = r == Z_STREAM_END && z.total_out == saida.size() && z.avail_in == 0;
  inflateEnd(&z);
  return inteiro;
}

}  // namespace

std::optional<Pagina> procurar_pagina(std::string_view caminho) {
  if (!caminho_aceitavel(caminho)) return std::nullopt;
  const auto tabela = paginas_comprimidas();
  const auto it = std::lower_bound(tabela.begin(), tabela.end(), caminho,
                                   [](const PaginaComprimida& p, std::string_view c) { return p.caminho < c; });
  if (it == tabela.end() || it->caminho != caminho) return std::nullopt;
  Pagina pagina;
  pagina.bytes.resize(it->tamanho);
  if (!inflar(it->gzip, pagina.bytes)) return std::nullopt;
  pagina.tipo = std::string(it->tipo);
  return pagina;
}

}  // namespace vozelo::plataforma
