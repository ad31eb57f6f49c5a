// The program's icon (pacote/app.vozelo.desktop.svg), carried inside the program so the tray can show it
// whatever is installed. Any thread.
#pragma once

#include <string_view>

namespace vozelo::plataforma::linux_ {

// The SVG document's text.
std::string_view icone_do_app_svg();

}  // namespace vozelo::plataforma::linux_
