// Native events pushed to the pages: the payload is serialised once and handed to every window. Senders with
// nothing to send give null. Never fails towards the sender. Any thread.
#pragma once

#include <functional>
#include <string_view>

#include "base/registro.hpp"
#include "lib/eventos_das_paginas.hpp"
#include "plataforma/eventos.hpp"

namespace vozelo::lib {

using paginas::Evento;

// The one shape of an event sender the areas take: an event of the table and its payload. Built over a
// destination by the composition root; tests record with it (a recorder may take the name as a
// `std::string_view`). Called from any thread; it must not fail towards the caller.
using Emissor = std::function<void(Evento evento, const base::json::Valor& dados)>;

void emitir(plataforma::DestinoDeEventos& destino, Evento evento, const base::json::Valor& dados);

// A value of any type the record toolkit can write (records, lists, texts...).
template <class T>
void emitir_valor(plataforma::DestinoDeEventos& destino, Evento evento, const T& dados) {
  emitir(destino, evento, base::json::Conversor<T>::escrever(dados));
}

}  // namespace vozelo::lib
