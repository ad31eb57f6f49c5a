#include "plataforma/ponte_das_paginas.hpp"

#include <string_view>
#include <utility>

#include "base/utf8.hpp"

namespace vozelo::plataforma::ponte {

std::expected<Pedido, std::string> ler_pedido(std::string_view mensagem) {
  if (mensagem.size() > kMaiorMensagem) return std::unexpected(std::string(kTextoMensagemGrandeDemais));
  auto valor = base::json::ler(mensagem);
  if (!valor) return std::unexpected("mensagem da página ilegível: " + valor.error());
  const base::json::Valor* nome = valor->objeto() ? valor->membro("cmd") : nullptr;
  if (!nome || !nome->texto()) return std::unexpected(std::string("mensagem da página sem o nome do comando"));
  Pedido pedido{*nome->texto()};
  for (auto& [chave, membro] : *valor->objeto())
    if (chave == "args") pedido.argumentos = std::move(membro);
  return pedido;
}

std::string em_ascii(std::string texto) {
  const auto alto = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  std::size_t altos = 0;
  for (const char c : texto) altos += alto(c);
  if (altos == 0) return texto;
  std::string s;
  s.reserve(texto.size() + altos * 2);  // at most two more bytes for each byte of a sequence
  const auto escapar = [&s](unsigned unidade) {
    constexpr std::string_view kHex = "0123456789abcdef";
    s += "\\u";
    for (int d = 12; d >= 0; d -= 4) s += kHex[(unidade >> d) & 0xF];
  };
  // The runs of ASCII between escapes go over whole: a reply may be the notes list, megabytes of text with
  // an accent every few hundred bytes.
  for (std::size_t i = 0; i < texto.size();) {
    if (!alto(texto[i])) {
      std::size_t fim = i + 1;
      while (fim < texto.size() && !alto(texto[fim])) ++fim;
      s.append(texto, i, fim - i);
      i = fim;
      continue;
    }
    const char32_t p = *base::proximo_ponto(texto, i);
    if (p < 0x10000) {
      escapar(static_cast<unsigned>(p));
    } else {
      escapar(0xD800 + ((static_cast<unsigned>(p) - 0x10000) >> 10));
      escapar(0xDC00 + ((static_cast<unsigned>(p) - 0x10000) & 0x3FF));
    }
  }
  return s;
}

std::string envelope(bool ok, std::string texto) {
  // A reply can be the whole notes list: the envelope goes round it in its own buffer (grown once at most),
  // not in a copy.
  std::string s = ok ? std::move(texto) : base::json::literal(texto);
  constexpr std::string_view kOk = "{\"ok\":", kErro = "{\"erro\":";
  const std::string_view abre = ok ? kOk : kErro;
  s.reserve(s.size() + abre.size() + 1);
  s.insert(0, abre);
  s += '}';
  return s;
}

std::string script_de_evento(std::string_view evento, std::string_view dados_json) {
  // Guarded: while a page is still loading its bridge the call would only throw inside the page.
  std::string s = "window.";
  s += kFuncaoDeEvento;
  s += "&&window.";
  s += kFuncaoDeEvento;
  s += '(';
  s += base::json::literal(evento);
  s += ',';
  s += dados_json;
  s += ");";
  return s;
}

}  // namespace vozelo::plataforma::ponte
