// The page command ler_estatisticas (a copy of the record taken under its lock, with the derived figures;
// never fails), registered by `registrar_comandos` over the supplied record, and what a finished dictation
// does with its figures. Synchronous commands run on the main thread; `contar_ditado` on the dictation's task.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "estatisticas/estatisticas.hpp"
#include "base/protegido.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::estatisticas {

using Resposta = std::expected<base::json::Valor, std::string>;

// The `estatisticas` member of the shared state.
using GuardaDeEstatisticas = base::Protegido<Estatisticas>;

Resposta ler_estatisticas(const GuardaDeEstatisticas& estatisticas);
void registrar_comandos(lib::Despachante& despachante);

// Under the `estatisticas` lock, `registrar_ditado` and `gravar_estatisticas`, logging
// "[estatisticas] nao consegui salvar: {}" when the write fails (the figures stay in memory for the next one).
void contar_ditado(const std::filesystem::path& pasta_de_dados, GuardaDeEstatisticas& estatisticas,
                   std::string_view texto, float segundos, std::uint64_t ms, std::int64_t agora);

}  // namespace vozelo::estatisticas
