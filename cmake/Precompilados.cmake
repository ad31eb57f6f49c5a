# Precompiled headers: the standard and third-party headers nearly every file includes, parsed once per
# target instead of once per file. Off by default: measured on the core and its tests (Debug, 8 jobs), they
# cost 1720 CPU-seconds against 1020 without, most of the difference system time spent mapping a 100-150 MB
# header image into every compiler. Only headers that change with the system belong here (never ours: a
# change to one would rebuild the whole target).
option(VOZELO_PCH "Precompile the common standard and third-party headers" OFF)

set(VOZELO_PCH_COMUNS
  <algorithm> <atomic> <chrono> <cstdint> <expected> <filesystem> <functional> <memory> <mutex>
  <optional> <string> <string_view> <thread> <tuple> <utility> <vector>
  <fmt/format.h>)
set(VOZELO_PCH_TESTES ${VOZELO_PCH_COMUNS} <gtest/gtest.h> <gmock/gmock.h>)

# vozelo_precompilar(TARGET [TESTES]): TESTES adds GoogleTest and GoogleMock.
function(vozelo_precompilar alvo)
  if(NOT VOZELO_PCH)
    return()
  endif()
  if("TESTES" IN_LIST ARGN)
    target_precompile_headers(${alvo} PRIVATE ${VOZELO_PCH_TESTES})
  else()
    target_precompile_headers(${alvo} PRIVATE ${VOZELO_PCH_COMUNS})
  endif()
endfunction()
