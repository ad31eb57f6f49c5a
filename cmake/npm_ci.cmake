# Installs the front end's modules from the lock when they are missing or older than it (cmake -P, with NPM
# and WEB set). Leaves an up-to-date node_modules alone, so a build works offline once installed.
set(_marca "${WEB}/node_modules/.package-lock.json")
if(NOT EXISTS "${_marca}" OR "${WEB}/package-lock.json" IS_NEWER_THAN "${_marca}")
  # playwright-core drives the system's Chromium; nothing may fetch a browser of its own.
  set(ENV{PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD} 1)
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund WORKING_DIRECTORY "${WEB}" RESULT_VARIABLE _r)
  if(NOT _r EQUAL 0)
    message(FATAL_ERROR "npm ci falhou (${_r})")
  endif()
endif()
