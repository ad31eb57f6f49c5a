// Native events pushed to the pages: the payload is serialised once and handed to every window. Senders with
// nothing to send give null. Never fails towards the sender. Any thread.
#pragma once

#include <functional>
#include <string_view>

#include "base/registro.hpp"
#include "plataforma/eventos.hpp"

namespace vozelo::lib {

// The one shape of an event sender the areas take: an event name and its payload. Built over a destination
// by the composition root; tests record with it. Called from any thread; it must not fail towards the caller.
using Emissor = std::function<void(std::string_view evento, const base::json::Valor& dados)>;

void emitir(plataforma::DestinoDeEventos& destino, std::string_view evento, const base::json::Valor& dados);

// A value of any type the record toolkit can write (records, lists, texts...).
template <class T>
void emitir_valor(plataforma::DestinoDeEventos& destino, std::string_view evento, const T& dados) {
  emitir(destino, evento, base::json::Conversor<T>::escrever(dados));
}

}  // namespace vozelo::lib
