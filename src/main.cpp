// The Vozelo program on Linux: hands the process to the application shell.
#include <cstdio>

int main() {
  std::fputs("Vozelo: o programa ainda não tem janela nesta versão.\n", stderr);
  return 0;
}
