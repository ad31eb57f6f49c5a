# Installs the front end's modules from the lock when they are missing or were installed from another lock
# (cmake -P, with NPM and WEB set). The lock's hash is kept beside the modules after a good install, so an
# up-to-date node_modules is left alone however new the lock file's date is (a fresh checkout, a second
# worktree sharing the modules), and a build works offline once installed.
set(_marca "${WEB}/node_modules/.vozelo-package-lock.sha256")
file(SHA256 "${WEB}/package-lock.json" _hash)
set(_instalado "")
if(EXISTS "${_marca}")
  file(READ "${_marca}" _instalado)
endif()
if(NOT _instalado STREQUAL _hash)
  # playwright-core drives the system's Chromium; nothing may fetch a browser of its own.
  set(ENV{PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD} 1)
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund WORKING_DIRECTORY "${WEB}" RESULT_VARIABLE _r)
  if(NOT _r EQUAL 0)
    message(FATAL_ERROR "npm ci falhou (${_r})")
  endif()
  file(WRITE "${_marca}" "${_hash}")
endif()
