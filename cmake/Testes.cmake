# Each GoogleTest case is its own ctest (gtest_discover_tests), so a failure names its test. Each one is
# labelled with the folder of its source file under tests/ (`audio`, `conta`, `linux`, `servidor`, ...) and
# with the binary's label, so `ctest -L audio` runs one area. The labels and any per-file resource locks are
# read after the build from the binary's own test list (`--gtest_list_tests --gtest_output=json`, which names
# each test's file) by cmake/RotularTestes.cmake.
include(GoogleTest)

# vozelo_descobrir_testes(TARGET ROTULO label [PREFIXO prefix] [TRAVAS file=lock,lock ...]
#                         [SOZINHOS file ...] [DESLIGAR file ...] [AMBIENTE VAR=value ...] [PROPRIEDADES prop value ...])
#   ROTULO       label of every test of the binary (e.g. `nucleo`)
#   PREFIXO      prefix of the test names, so the binaries' names never collide
#   TRAVAS       RESOURCE_LOCK of the tests of one source file, by its name without folder and `.cpp`
#   SOZINHOS     source files (name without folder and `.cpp`) whose tests run with no other test (RUN_SERIAL)
#   DESLIGAR     source files (name without folder and `.cpp`) whose tests are registered but disabled
#   AMBIENTE     environment of every test (generator expressions allowed)
#   PROPRIEDADES test properties of every test of the binary, each with a single value
# The target's CROSSCOMPILING_EMULATOR, if any, runs the binary for the listing and for every test.
#
# A cross build (mingw, tests under wine) registers each binary as one test named after its label instead:
# one wine process per case would start hundreds of them, and one run of the whole binary finds the same
# portability faults.
function(vozelo_descobrir_testes alvo)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "ROTULO;PREFIXO" "TRAVAS;SOZINHOS;DESLIGAR;AMBIENTE;PROPRIEDADES")
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${A_ROTULO} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${alvo}>)
    # The whole binary takes a minute or two under wine on two cores; a hang fails in ten, not in ctest's 25.
    set_tests_properties(${A_ROTULO} PROPERTIES LABELS "${A_ROTULO}" ENVIRONMENT "${A_AMBIENTE}" TIMEOUT 600
                         ${A_PROPRIEDADES})
    return()
  endif()
  # Each case starts the binary afresh, and a position-independent test binary spends most of its start
  # applying relocations (millions under the sanitizers, one per check's static data): 1.7 s against 0.4 s
  # for the ASan core tests. A fixed address costs the tests nothing; the program itself stays PIE.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${alvo} PRIVATE -no-pie)
  endif()
  gtest_discover_tests(${alvo}
    TEST_PREFIX "${A_PREFIXO}"
    NO_PRETTY_VALUES NO_PRETTY_TYPES
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${A_ROTULO}" ${A_PROPRIEDADES})

  get_property(_executor TARGET ${alvo} PROPERTY CROSSCOMPILING_EMULATOR)
  set(_rotulos "${CMAKE_CURRENT_BINARY_DIR}/${alvo}_rotulos.cmake")
  string(REPLACE ";" "|" _travas "${A_TRAVAS}")
  string(REPLACE ";" "|" _executor "${_executor}")
  string(REPLACE ";" "|" _desligar "${A_DESLIGAR}")
  string(REPLACE ";" "|" _sozinhos "${A_SOZINHOS}")
  string(REPLACE ";" "|" _ambiente "${A_AMBIENTE}")
  add_custom_command(OUTPUT "${_rotulos}"
    COMMAND "${CMAKE_COMMAND}"
      "-DEXECUTAVEL=$<TARGET_FILE:${alvo}>" "-DEXECUTOR=${_executor}" "-DRAIZ=${PROJECT_SOURCE_DIR}/tests"
      "-DCOMPILACAO=${CMAKE_BINARY_DIR}" "-DPREFIXO=${A_PREFIXO}" "-DROTULO=${A_ROTULO}" "-DTRAVAS=${_travas}"
      "-DDESLIGAR=${_desligar}" "-DSOZINHOS=${_sozinhos}" "-DAMBIENTE=${_ambiente}" "-DSAIDA=${_rotulos}"
      -P "${PROJECT_SOURCE_DIR}/cmake/RotularTestes.cmake"
    DEPENDS ${alvo} "${PROJECT_SOURCE_DIR}/cmake/RotularTestes.cmake"
    COMMENT "Labelling the tests of ${alvo}"
    VERBATIM)
  add_custom_target(${alvo}_rotulos ALL DEPENDS "${_rotulos}")
  # Included by ctest after the discovered tests; absent until the binary is built.
  set(_inclusao "${CMAKE_CURRENT_BINARY_DIR}/${alvo}_rotulos_include.cmake")
  file(WRITE "${_inclusao}" "if(EXISTS \"${_rotulos}\")\n  include(\"${_rotulos}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_inclusao}")
endfunction()
