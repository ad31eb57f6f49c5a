// `recupera_pendente`: sends a kept recording again; on success the history entry gets its text, the
// statistics count the dictation and both files go, but only once the text is stored in its entry (a history
// that cannot be written keeps the recording). Nothing is pasted and no dictation state is emitted. A refusal
// of the session as one the server no longer knows signs out (the recording stays for the next sign-in).
//
// The id is checked (the pending-id rule and the unique-key form) before it touches a path; a refused id
// is logged escaped and cut. One recovery per id at a time: a second call while one runs gets the not-found
// text. Threads: a task of the runtime; blocks for the disk, the token and the upload.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "nucleo/aplicativo.hpp"

namespace vozelo::ditado {

inline constexpr std::string_view kPendenteNaoAchado =
    "não achei o áudio guardado. Ele pode ter passado dos sete dias.";
inline constexpr std::string_view kEntreParaRecuperar = "entre na sua conta pra recuperar este ditado.";
inline constexpr std::string_view kRecuperadoVazio = "o áudio voltou sem nada dentro. Pode ter sido só silêncio.";

std::expected<std::string, std::string> recupera_pendente(nucleo::Aplicativo& app, nucleo::AppState& estado,
                                                          std::string_view id);

}  // namespace vozelo::ditado
