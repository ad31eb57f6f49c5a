#!/usr/bin/env bash
# pacote/instalar puts Vozelo in the user's menu: the entry it writes is started by GLib's own launcher (as a
# menu would) and runs exactly the program and arguments it was given, from a folder whose name holds spaces,
# quotes and the characters an Exec line must escape; the icon lands in the user's hicolor theme; --remover
# takes both out. Run from a release package's folder, the entry starts that folder's bin/vozelo.
set -uo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
pasta=$(mktemp -d /tmp/vozelo-menu.XXXXXX)
trap 'rm -rf "$pasta"' EXIT
export XDG_DATA_HOME=$pasta/dados
entrada=$XDG_DATA_HOME/applications/app.vozelo.desktop.desktop
icone=$XDG_DATA_HOME/icons/hicolor/scalable/apps/app.vozelo.desktop.svg
falhou=0
falha() { echo "FALHOU: $*" >&2; falhou=$((falhou + 1)); }

# A stand-in program that writes down the arguments it got, one a line.
programa_falso() {
  mkdir -p "$(dirname "$1")"
  printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done > "%s"\n' "$pasta/marca" >"$1"
  chmod +x "$1"
}
# Launches the entry as a menu does and waits (bounded) for what the program wrote.
lancar() {
  rm -f "$pasta/marca"
  gio launch "$entrada" || { falha "gio não lançou a entrada"; cat "$entrada" >&2; return 1; }
  for _ in $(seq 100); do [ -f "$pasta/marca" ] && return 0; sleep 0.05; done
  falha "o programa da entrada não rodou"; cat "$entrada" >&2; return 1
}

# scripts/rodar's use: its own path and the build it made.
estranho=$pasta/'meu "lugar" $HOME `x` \ de teste'
programa_falso "$estranho/rodar"
"$raiz/pacote/instalar" -- "$estranho/rodar" --ja-construido "$estranho/build/demonstracao" >/dev/null ||
  falha "instalar recusou"
if lancar; then
  esperado=$(printf '%s\n' --ja-construido "$estranho/build/demonstracao")
  [ "$(cat "$pasta/marca")" = "$esperado" ] || falha "argumentos errados: $(cat "$pasta/marca")"
fi
cmp -s "$icone" "$raiz/pacote/app.vozelo.desktop.svg" || falha "o ícone não está no tema hicolor do usuário"
grep -qx 'Icon=app.vozelo.desktop' "$entrada" || falha "a entrada não nomeia o ícone"

# A release package unpacked somewhere: its script, at its top, points the entry at its own program.
pacote=$estranho/opt/vozelo
programa_falso "$pacote/bin/vozelo"
install -D -m 0644 "$raiz/pacote/app.vozelo.desktop.desktop" "$pacote/share/applications/app.vozelo.desktop.desktop"
install -D -m 0644 "$raiz/pacote/app.vozelo.desktop.svg" "$pacote/share/icons/hicolor/scalable/apps/app.vozelo.desktop.svg"
install -m 0755 "$raiz/pacote/instalar" "$pacote/instalar"
rm -f "$icone"
"$pacote/instalar" >/dev/null || falha "instalar do pacote recusou"
if lancar; then
  [ ! -s "$pasta/marca" ] || falha "o programa do pacote recebeu argumentos: $(cat "$pasta/marca")"
fi
[ -f "$icone" ] || falha "o ícone do pacote não foi instalado"

"$pacote/instalar" --remover >/dev/null || falha "--remover falhou"
[ ! -e "$entrada" ] && [ ! -e "$icone" ] || falha "--remover deixou a entrada ou o ícone"

((falhou == 0)) && echo "ok: entrada do menu instalada, lançada e removida"
exit $((falhou > 0))
