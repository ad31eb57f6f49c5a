#!/usr/bin/env bash
# scripts/rodar's road without a backend, headless: run inside tests/ambiente.sh (display, bus, audio) with a
# build tree that takes its addresses from the environment, whose program and stand-in it starts without
# installing or building anything. The program mounts its page, the stand-in answers its first request, and
# once the program exits (or the script is stopped) neither process is left.
#
#   rodar_teste.sh BUILD_DIR
set -uo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
construido=$1
pasta=$(mktemp -d /tmp/vozelo-rodar.XXXXXX)
pids=()
limpar() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$pasta"
}
trap limpar EXIT
falhou=0
falha() { echo "FALHOU: $*" >&2; echo "--- saída de scripts/rodar" >&2; cat "$saida" >&2; falhou=$((falhou + 1)); }

# Waits (bounded, so a broken build does not hang the run) until the command succeeds.
ate() {
  local limite=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < limite)) || return 1
    sleep 0.1
  done
}
# Running: neither gone nor a zombie waiting for its parent.
vivo() {
  local estado
  estado=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ -n "$estado" && "$estado" != Z* ]]
}
morto() { ! vivo "$1"; }
tem() { grep -q -- "$1" "$saida"; }

# Starts scripts/rodar on a fresh data folder; sets `rodar`, `programa` and `servidor` (their PIDs).
subir() {
  saida=$pasta/saida-$1.txt
  XDG_DATA_HOME=$pasta/dados-$1 "$raiz/scripts/rodar" --ja-construido "$construido" >"$saida" 2>&1 &
  rodar=$!
  pids+=("$rodar")
  ate tem "o front montou em " || { falha "$1: o programa não montou"; return 1; }
  ate grep -qE '^\[servidor\] [A-Z]+ /[^ ]* -> 200$' "$saida" || { falha "$1: o servidor não respondeu"; return 1; }
  tem "rodar: servidor local de demonstração em http://127.0.0.1:" || falha "$1: o endereço do servidor não foi dito"
  programa=$(sed -n 's/^\[app\] iniciou, build .*, pid \([0-9]*\)$/\1/p' "$saida" | head -n 1)
  servidor=$(ps -o pid=,comm= --ppid "$rodar" | awk '$2 ~ /^vozelo-servidor/ {print $1}')
  if [ -z "$programa" ] || ! vivo "$programa"; then falha "$1: sem o pid do programa"; return 1; fi
  if [ -z "$servidor" ] || ! vivo "$servidor"; then falha "$1: sem o pid do servidor"; return 1; fi
  pids+=("$programa" "$servidor")
}

# Each process is gone, scripts/rodar first (its end is waited for here, so it may not wait for us).
sumiram() {
  local antes=$falhou
  ate morto "$rodar" || falha "$1: scripts/rodar não terminou"
  wait "$rodar" 2>/dev/null
  ate morto "$programa" || falha "$1: o programa ficou"
  ate morto "$servidor" || falha "$1: o servidor ficou depois do programa"
  ((falhou == antes))
}

# The program exits: scripts/rodar ends the stand-in and ends itself.
if subir fim-do-programa; then
  kill -TERM "$programa"
  sumiram fim-do-programa && echo "ok: o programa saiu, o servidor foi junto"
  # The stand-in's accounts stay beside the program's data, for the next start.
  [ -s "$pasta/dados-fim-do-programa/app.vozelo.desktop-demonstracao/contas.json" ] ||
    falha "fim-do-programa: o servidor não guardou as contas ao lado dos dados"
fi

# scripts/rodar is stopped (Ctrl+C in its terminal, a stop from the desktop): the program and the stand-in go.
if subir parada; then
  kill -TERM "$rodar"
  sumiram parada && echo "ok: scripts/rodar parado, o programa e o servidor foram junto"
fi

exit $((falhou > 0))
