// The unique key of a recording: the Unix time in nanoseconds, "-", and the next value of one process-wide
// counter starting at 0, both in lower-case hexadecimal. It names a pending recording and is the
// idempotency header of its upload. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vozelo::base {

std::string chave_unica();

// The same text for a given time and counter value (for tests and the check below).
std::string chave_unica_de(std::uint64_t unix_ns, std::uint64_t contador);

// True when the text has the key's form (hex digits, "-", hex digits; nothing else), so that it can be used
// safely as part of a file name.
bool tem_forma_de_chave(std::string_view texto);

}  // namespace vozelo::base
