// The process start time from /proc: the field read out of stat lines, and this process's own age.
#include <gtest/gtest.h>

#include <time.h>

#include "plataforma/linux/inicio_do_processo.hpp"

namespace vozelo::plataforma::linux_ {
namespace {

TEST(InicioDoProcesso, TiquesDaLinhaDeStat) {
  const std::string campos = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 987654 20 21";
  struct Caso {
    std::string linha;
    std::optional<std::uint64_t> tiques;
  } casos[] = {
      {"42 (vozelo)" + campos, 987654},
      // A name may hold spaces and parentheses of its own: the fields start after the last ')'.
      {"42 (a) b (c) 9 9)" + campos, 987654},
      {"42 (vozelo)  S  1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 55", 55},
      {"42 (vozelo) S 1 2 3", std::nullopt},
      {"42 (vozelo) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 -5 20", std::nullopt},
      {"42 (vozelo) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 12x 20", std::nullopt},
      {"sem parenteses" + campos, std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(tiques_de_inicio(c.linha), c.tiques) << c.linha;
}

TEST(InicioDoProcesso, AIdadeDesteProcessoCabeNoTempoDesdeOBoot) {
  const auto idade = idade_do_processo();
  ASSERT_TRUE(idade.has_value());
  timespec agora{};
  ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &agora), 0);
  EXPECT_GE(idade->count(), 0);
  EXPECT_LE(*idade, std::chrono::seconds(agora.tv_sec + 1));
  // The age grows with time.
  const auto segunda = idade_do_processo();
  ASSERT_TRUE(segunda.has_value());
  EXPECT_GE(*segunda, *idade);
}

}  // namespace
}  // namespace vozelo::plataforma::linux_
