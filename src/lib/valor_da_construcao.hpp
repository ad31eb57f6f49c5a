// A build setting as the program reads it: the baked-in value, or in a test build (and only there) the
// environment's variable of the same name when it is set, so each test run points the program at stand-ins
// on ports of its own (and, for the updater, a key made for that run). Any thread.
#pragma once

#include <string>

namespace vozelo::lib {

std::string valor_da_construcao(const char* variavel, const char* construido);

}  // namespace vozelo::lib
