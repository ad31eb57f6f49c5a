#!/usr/bin/env bash
# Runs a command inside a private desktop session made for the tests: an X server (Xvfb) on a free display,
# a session bus, an unlocked keyring (Secret Service) and a PulseAudio server with a null sink, all in a
# fresh HOME and runtime folder. Everything started here is stopped when the command ends.
set -uo pipefail

raiz=$(mktemp -d /tmp/vozelo-ambiente.XXXXXX)
export HOME="$raiz/home" XDG_RUNTIME_DIR="$raiz/run" XDG_DATA_HOME="$raiz/home/.local/share"
export XDG_CONFIG_HOME="$raiz/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

pids=()
encerrar() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${PULSE_PID:-}" ] && pulseaudio --kill 2>/dev/null
  wait 2>/dev/null
  rm -rf "$raiz"
}
trap encerrar EXIT

# X server on the first free display; kept as it is when its last client leaves (no reset between tests).
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  break
done

# Session bus and keyring.
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
if command -v gnome-keyring-daemon >/dev/null; then
  # A non-empty password: with an empty one the daemon creates no login keyring, so no default collection.
  eval "$(printf 'vozelo-teste' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
fi

# Audio server with a null sink whose monitor the tests record.
if command -v pulseaudio >/dev/null; then
  pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
    --load="module-native-protocol-unix" --load="module-null-sink sink_name=vozelo_teste" \
    --load="module-always-sink" >/dev/null 2>&1 && PULSE_PID=1
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
fi

"$@"
