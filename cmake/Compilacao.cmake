# How the build itself runs: the linker, and whether files are compiled one by one or in batches.

# lld (else mold), when the machine has one, links the big test binaries in a fraction of ld.bfd's time (the
# Debug core tests are 70 to 110 MB: 2 s against 9). Native builds only: the cross build keeps its own linker.
if(NOT CMAKE_CROSSCOMPILING AND NOT DEFINED VOZELO_LIGADOR)
  include(CheckLinkerFlag)
  foreach(_ligador lld mold)
    check_linker_flag(CXX "-fuse-ld=${_ligador}" VOZELO_TEM_LIGADOR_${_ligador})
    if(VOZELO_TEM_LIGADOR_${_ligador})
      set(VOZELO_LIGADOR "${_ligador}" CACHE STRING "Linker passed as -fuse-ld (empty: the compiler's own)")
      break()
    endif()
  endforeach()
endif()
if(VOZELO_LIGADOR)
  add_link_options("-fuse-ld=${VOZELO_LIGADOR}")
endif()

# Batches of files compiled as one (unity build): the standard and third-party headers every file includes are
# then parsed once per batch instead of once per file, which is most of a cold build's time. Off by default,
# since a change to one file then recompiles its whole batch; scripts/testar --limpar, whose trees are built
# once from cold, turns it on. A file that cannot share a batch says so with SKIP_UNITY_BUILD_INCLUSION.
option(VOZELO_LOTES "Compile the files of each target in batches (unity build)" OFF)
set(VOZELO_LOTES_TAMANHO 8 CACHE STRING "Files per batch of the unity build")
if(VOZELO_LOTES)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VOZELO_LOTES_TAMANHO})
  # GCC takes a batched file for a header and would warn of every type in it that holds one of the file's own
  # (anonymous-namespace) types, a warning only meant for headers.
  target_compile_options(vozelo_opcoes INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()
