// Names the calling thread, so a debugger, `top -H` and a crash report say which of the program's threads it
// is. The core declares it; each system's port (`vozelo_disco`: plataforma/linux/linha.cpp,
// plataforma/windows/linha.cpp) defines it. The name is cut to what the system keeps (15 bytes on Linux).
// Any thread; a failure leaves the old name.
#pragma once

namespace vozelo::base {

void nomear_esta_linha(const char* nome) noexcept;

}  // namespace vozelo::base
