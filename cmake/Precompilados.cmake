# Precompiled headers: the standard and third-party headers nearly every file includes are parsed once per
# target instead of once per file. Only headers that change with the system belong here (never ours: a
# change to one would rebuild the whole target). VOZELO_PCH=OFF builds without them, which also shows a
# file that forgot an include the precompiled header was giving it.
option(VOZELO_PCH "Precompile the common standard and third-party headers" ON)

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
