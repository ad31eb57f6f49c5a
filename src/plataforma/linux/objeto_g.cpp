// The release of `ObjetoG` (see objeto_g.hpp).
#include "plataforma/linux/objeto_g.hpp"

#include <glib-object.h>

namespace vozelo::plataforma::linux {

void soltar_objeto_g(void* objeto) noexcept { g_object_unref(objeto); }

}  // namespace vozelo::plataforma::linux
