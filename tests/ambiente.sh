#!/usr/bin/env bash
# Runs commands inside a private desktop session made for the tests: an X server (Xvfb) on a free display,
# a session bus, an unlocked keyring (Secret Service) and a PulseAudio server with a null sink, all in a
# fresh HOME and runtime folder.
#
#   ambiente.sh CMD...            start a session, run CMD in it, stop everything started
#   ambiente.sh --subir DIR       start a session that outlives the script, described in DIR (ctest's setup)
#   ambiente.sh --em DIR CMD...   run CMD in the session of DIR (a test listing runs without one)
#   ambiente.sh --descer DIR      stop the session of DIR and remove DIR (ctest's clean-up)
#
# ctest starts one session for all the Linux tests and runs each test in it; the tests that share its display,
# audio server or keyring carry a resource lock, so `ctest -j` never runs two of them at once.
set -uo pipefail

subir() {
  local raiz=$1
  mkdir -p "$raiz"
  export HOME="$raiz/home" XDG_RUNTIME_DIR="$raiz/run" XDG_DATA_HOME="$raiz/home/.local/share"
  export XDG_CONFIG_HOME="$raiz/home/.config"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  : >"$raiz/pids"

  # X server: Xvfb picks a free display itself and writes its number, so two sessions never race for one.
  # Every daemon gets /dev/null for its output: ctest waits for the setup's output to close.
  local numero
  numero=$(mktemp "$raiz/display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$numero" </dev/null >/dev/null 2>&1 &
  echo $! >>"$raiz/pids"
  for _ in $(seq 200); do [ -s "$numero" ] && break; sleep 0.05; done
  export DISPLAY=":$(tr -d '[:space:]' <"$numero")"

  # Session bus and keyring.
  eval "$(dbus-launch --sh-syntax </dev/null 2>/dev/null)"
  echo "$DBUS_SESSION_BUS_PID" >>"$raiz/pids"
  if command -v gnome-keyring-daemon >/dev/null; then
    # A non-empty password: with an empty one the daemon creates no login keyring, so no default collection.
    eval "$(printf 'vozelo-teste' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
    eval "$(gnome-keyring-daemon --start --components=secrets </dev/null 2>/dev/null)" || true
  fi

  # Audio server with a null sink whose monitor the tests record.
  if command -v pulseaudio >/dev/null; then
    pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
      --load="module-native-protocol-unix" --load="module-null-sink sink_name=vozelo_teste" \
      --load="module-always-sink" </dev/null >/dev/null 2>&1 && echo pulse >"$raiz/pulse"
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  fi

  {
    for v in HOME XDG_RUNTIME_DIR XDG_DATA_HOME XDG_CONFIG_HOME DISPLAY DBUS_SESSION_BUS_ADDRESS \
      DBUS_SESSION_BUS_PID GNOME_KEYRING_CONTROL SSH_AUTH_SOCK; do
      if [ -n "${!v:-}" ]; then printf 'export %s=%q\n' "$v" "${!v}"; fi
    done
  } >"$raiz/ambiente.env"
}

descer() {
  local raiz=$1
  [ -f "$raiz/ambiente.env" ] || return 0
  # shellcheck disable=SC1091
  source "$raiz/ambiente.env"
  [ -f "$raiz/pulse" ] && pulseaudio --kill 2>/dev/null
  # The keyring daemon ends with its bus; the X server and the bus by their ids.
  while read -r p; do kill "$p" 2>/dev/null; done <"$raiz/pids"
  # The daemons remove their own files from the runtime folder as they exit, after the signal returned: the
  # folder is removed again until nothing writes into it any more (a few seconds at most).
  for _ in $(seq 100); do
    rm -rf "$raiz" 2>/dev/null
    [ -e "$raiz" ] || return 0
    sleep 0.05
  done
  rm -rf "$raiz"
}

case "${1:-}" in
  --subir) descer "$2"; subir "$2" ;;
  --descer) descer "$2" ;;
  --em)
    sessao=$2
    shift 2
    # Listing a binary's tests (after the build, before any session exists) needs no session.
    if [[ " $* " != *" --gtest_list_tests "* ]]; then
      # shellcheck disable=SC1091
      source "$sessao/ambiente.env" || { echo "ambiente.sh: sessão de teste ausente em $sessao" >&2; exit 1; }
    fi
    exec "$@"
    ;;
  *)
    raiz=$(mktemp -d /tmp/vozelo-ambiente.XXXXXX)
    trap 'descer "$raiz"' EXIT
    subir "$raiz"
    "$@"
    ;;
esac
