// The running program's path as it was when the process started, read once from /proc/self/exe at the first
// call (the program makes it at start). A restart runs this path again, so after an update has swapped the
// installation it starts the installed version, not the image still running from the old folder. Any thread.
#pragma once

#include <filesystem>

namespace vozelo::plataforma::linux_ {

std::filesystem::path caminho_do_programa();

}  // namespace vozelo::plataforma::linux_
