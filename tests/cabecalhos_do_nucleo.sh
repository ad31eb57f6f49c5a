#!/usr/bin/env bash
# The portable core must build for every system: outside the platform ports, no file includes an OS,
# toolkit or system-library header.
set -u
cd "$(dirname "$0")/../src" || exit 2
proibidos='(unistd|fcntl|dlfcn|pthread|signal|poll|termios|windows|winsock2|io|direct|sys/[a-z_]+|gtk/|gdk/|glib|gio/|webkit|X11/|pulse/|curl/|sodium|FLAC|libsecret/|libayatana|zlib|httplib)'
achados=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]${proibidos}[^>\"]*[>\"]" . \
  --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.inc' \
  | grep -vE '^\./plataforma/(linux|windows)/')
if [ -n "$achados" ]; then
  echo "cabeçalhos do sistema no núcleo portátil:"
  echo "$achados"
  exit 1
fi
echo "núcleo portátil sem cabeçalhos do sistema"
