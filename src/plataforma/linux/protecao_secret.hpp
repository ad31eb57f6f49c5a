// Session protection on Linux: a random 32-byte key kept in the user's default Secret Service collection
// (created on first use), the data sealed with libsodium's crypto_secretbox (XSalsa20-Poly1305, a fresh
// nonce per seal). The collection is never unlocked from here, so no prompt ever appears: no service, no
// default collection or a locked one make the call fail, and nothing falls back to plain text or to a key
// kept anywhere else. The key is cached in locked memory after its first use. Any thread (calls are
// serialised); they block on D-Bus.
#pragma once

#include <memory>

#include "plataforma/protecao.hpp"

namespace vozelo::plataforma::linux_ {

std::shared_ptr<ProtecaoDeSessao> criar_protecao_de_sessao();

}  // namespace vozelo::plataforma::linux_
