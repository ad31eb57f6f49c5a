#include "plataforma/ponte_das_paginas.hpp"

#include <utility>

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

std::string envelope(bool ok, std::string_view texto) {
  std::string s = ok ? "{\"ok\":" : "{\"erro\":";
  s += ok ? std::string(texto) : base::json::literal(texto);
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
