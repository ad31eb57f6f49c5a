#!/usr/bin/env bash
# scripts/dependencias installs for running what building and running need, and only the tests' run adds their
# tools: a fresh machine that only wants to use the program gets no wine, terminals, clipboard managers,
# browser, file manager or panel. Lists the sets (--listar) and installs nothing.
set -uo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
falhou=0
falha() { echo "FALHOU: $*" >&2; falhou=$((falhou + 1)); }

uso=$("$raiz/scripts/dependencias" --listar) || { echo "FALHOU: dependencias --listar" >&2; exit 1; }
testes=$("$raiz/scripts/dependencias" --listar --testes) || { echo "FALHOU: dependencias --listar --testes" >&2; exit 1; }
tem() { grep -qx -- "$2" <<<"$1"; }

for p in cmake g++ libgtk-3-dev libwebkit2gtk-4.1-dev libcpp-httplib-dev librsvg2-common; do
  tem "$uso" "$p" || falha "para rodar falta $p"
done
for p in wine wine64 g++-mingw-w64-x86-64-posix xvfb xterm rxvt-unicode stterm terminology lxterminal copyq \
  parcellite chromium pcmanfm xfce4-panel picom openbox xdotool googletest libgtest-dev clang espeak-ng; do
  tem "$uso" "$p" && falha "para rodar instala $p, que só os testes usam"
  tem "$testes" "$p" || falha "os testes não instalam $p"
done
while read -r p; do tem "$testes" "$p" || falha "os testes não instalam $p, que rodar instala"; done <<<"$uso"

# scripts/rodar asks for the first set, scripts/testar for the second.
grep -qE '^  scripts/dependencias( |$)' "$raiz/scripts/rodar" || falha "scripts/rodar não chama scripts/dependencias"
grep -q 'scripts/dependencias --testes' "$raiz/scripts/rodar" && falha "scripts/rodar instala as ferramentas dos testes"
grep -qx 'scripts/dependencias --testes' "$raiz/scripts/testar" || falha "scripts/testar não instala as ferramentas dos testes"
"$raiz/scripts/dependencias" --nada >/dev/null 2>&1 && falha "uma opção desconhecida passou"

((falhou == 0)) && echo "ok: rodar instala o que a build e o programa precisam; os testes, o resto"
exit $((falhou > 0))
