/*
 * Serves the statistics record to the page and counts finished dictations into it, both through
 * the lock of the shared record.
 */
#include "estatisticas/comandos.hpp"

#include <fmt/format.h>

#include "lib/diario.hpp"

namespace vozelo::estatisticas {

Resposta ler_estatisticas(const GuardaDeEstatisticas& estatisticas) {
  return base::json::para_valor(estatisticas_lidas(estatisticas.copia()));
}

void contar_ditado(const std::filesystem::path& pasta_de_dados, GuardaDeEstatisticas& estatisticas,
                   std::string_view texto, float segundos, std::uint64_t ms, std::int64_t agora) {
  // The write stays inside the lock so that two dictations reach the file in the order they were
  // counted.
  estatisticas.com([&](Estatisticas& e) {
    registrar_ditado(e, texto, segundos, ms, agora);
    if (auto gravado = gravar_estatisticas(pasta_de_dados, e); !gravado)
      lib::escrever_no_diario(fmt::format("[estatisticas] nao consegui salvar: {}", gravado.error()));
  });
}

}  // namespace vozelo::estatisticas
