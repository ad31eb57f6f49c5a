// The Vozelo program on Linux.
#include "programa_linux.hpp"

int main(int argc, char** argv) { vozelo::rodar_programa_linux(argc, argv); }
