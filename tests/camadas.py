#!/usr/bin/env python3
"""The include direction of src/: each folder includes only folders of its own layer or below, and no two
areas include each other, directly or round a longer loop (folder level).

    camadas.py [PASTA_SRC]     checks the tree (default: ../src next to this script)
    camadas.py --autoteste     checks that the rules catch what they must, on small trees of its own

The layer map below is the one place that says where a folder belongs; a folder of src/ that is not in it is
refused, so a new folder is placed on purpose.
"""

import os
import re
import sys
import tempfile

# Lower number: lower layer. Areas share one layer: an area may include another area, never one that
# includes it back (see `ciclos`); the same holds among the flows. The shared state (`nucleo`: `AppState`, the
# application handle, the settings commit) lies between the areas, which never see it, and the flows.
BASE, PLATAFORMA, LIB, AREA, NUCLEO, FLUXO, APP, PROGRAMA = range(8)
CAMADAS = {
    "base": BASE,
    "plataforma": PLATAFORMA,
    "lib": LIB,
    **{area: AREA for area in (
        "aprendizado", "atalhos", "atualizacao", "audio", "automatico", "barra", "conta", "dicionario",
        "estatisticas", "estilos", "feedback", "foco", "historico", "hotkey", "medida", "notas", "nuvem", "painel",
        "perfil", "sistema", "texto",
    )},
    "nucleo": NUCLEO,  # the shared state
    # the flows that join many areas over the shared state
    "ditado": FLUXO,
    "sincronia": FLUXO,
    "app": APP,       # the composition root
}
NOMES = {BASE: "base", PLATAFORMA: "plataforma", LIB: "lib", AREA: "áreas", NUCLEO: "núcleo", FLUXO: "fluxos",
         APP: "app", PROGRAMA: "programa"}
# The platform ports implement the interfaces of plataforma/ and may log through lib/; each includes only
# its own port folder among the ports.
PORTAS = ("linux", "teste", "windows")
PORTA = LIB
EXTENSOES = (".cpp", ".hpp", ".h", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def pasta_de(relativo):
    """(folder, port) of a path relative to src/: ("plataforma", "linux"), ("conta", None), ("", None)."""
    partes = relativo.split("/")
    if len(partes) == 1:
        return "", None
    if partes[0] == "plataforma" and len(partes) > 2 and partes[1] in PORTAS:
        return "plataforma", partes[1]
    return partes[0], None


def verificar(src):
    """The list of problems found in the tree rooted at `src`."""
    problemas = []
    arestas = {}  # area (or flow) -> {area (flow) it includes: first file that does}
    for raiz, _, arquivos in os.walk(src):
        for nome in sorted(arquivos):
            if not nome.endswith(EXTENSOES):
                continue
            caminho = os.path.join(raiz, nome)
            relativo = os.path.relpath(caminho, src).replace(os.sep, "/")
            pasta, porta = pasta_de(relativo)
            if pasta == "":
                camada = PROGRAMA  # main.cpp: the program, above everything
            elif pasta not in CAMADAS:
                problemas.append(f"{relativo}: a pasta src/{pasta} não está no mapa de camadas de tests/camadas.py")
                continue
            else:
                camada = PORTA if porta else CAMADAS[pasta]
            with open(caminho, encoding="utf-8", errors="replace") as f:
                for numero, linha in enumerate(f, 1):
                    m = INCLUDE.match(linha)
                    if not m or "/" not in m.group(1):
                        continue
                    incluido = m.group(1)
                    alvo, porta_alvo = pasta_de(incluido)
                    if alvo not in CAMADAS:
                        continue  # not one of ours (a generated or third-party path)
                    onde = f"{relativo}:{numero}: inclui {incluido}"
                    if porta_alvo and camada != PROGRAMA and porta_alvo != porta:
                        problemas.append(f"{onde}: só o programa e a própria porta incluem a porta {porta_alvo}")
                        continue
                    camada_alvo = PORTA if porta_alvo else CAMADAS[alvo]
                    if camada_alvo > camada:
                        de = f"porta {porta}" if porta else (
                            NOMES[camada] if pasta in ("", NOMES[camada]) else f"{pasta} ({NOMES[camada]})")
                        para = alvo if alvo == NOMES[camada_alvo] else f"{alvo} ({NOMES[camada_alvo]})"
                        problemas.append(f"{onde}: {de} não inclui {para}, que está acima")
                    elif camada in (AREA, FLUXO) and camada_alvo == camada and alvo != pasta:
                        arestas.setdefault(pasta, {}).setdefault(alvo, onde)
    for ciclo in ciclos(arestas):
        voltas = [arestas[a][b] for a, b in zip(ciclo, ciclo[1:] + ciclo[:1])]
        problemas.append("pastas que se incluem em círculo: " + " -> ".join(ciclo + ciclo[:1]) + "\n    "
                         + "\n    ".join(voltas))
    return problemas


def ciclos(arestas):
    """One loop per strongly connected group of more than one area (Tarjan), as a list of areas in order."""
    indice, baixo, pilha, na_pilha, grupos = {}, {}, [], set(), []

    def visitar(v):
        indice[v] = baixo[v] = len(indice)
        pilha.append(v)
        na_pilha.add(v)
        for w in sorted(arestas.get(v, {})):
            if w not in indice:
                visitar(w)
                baixo[v] = min(baixo[v], baixo[w])
            elif w in na_pilha:
                baixo[v] = min(baixo[v], indice[w])
        if baixo[v] == indice[v]:
            grupo = []
            while True:
                w = pilha.pop()
                na_pilha.discard(w)
                grupo.append(w)
                if w == v:
                    break
            if len(grupo) > 1:
                grupos.append(set(grupo))

    for v in sorted(arestas):
        if v not in indice:
            visitar(v)
    resultado = []
    for grupo in grupos:
        # a loop inside the group, walking from its smallest member until a member repeats
        caminho, v = [], min(grupo)
        while v not in caminho:
            caminho.append(v)
            v = min(w for w in arestas[v] if w in grupo)
        resultado.append(caminho[caminho.index(v):])
    return resultado


def autoteste():
    casos = [
        # (name, {file: content}, expected fragments of the problems; empty: accepted)
        ("camadas em ordem", {
            "base/a.hpp": "", "plataforma/p.hpp": '#include "base/a.hpp"\n',
            "lib/l.hpp": '#include "plataforma/p.hpp"\n', "conta/c.hpp": '#include "lib/l.hpp"\n',
            "perfil/f.hpp": '#include "conta/c.hpp"\n', "nucleo/n.hpp": '#include "perfil/f.hpp"\n',
            "ditado/d.hpp": '#include "nucleo/n.hpp"\n#include "perfil/f.hpp"\n',
            "app/x.cpp": '#include "ditado/d.hpp"\n#include "nucleo/n.hpp"\n#include "conta/c.hpp"\n',
            "plataforma/linux/q.cpp": '#include "plataforma/p.hpp"\n#include "lib/l.hpp"\n',
            "main.cpp": '#include "app/x.hpp"\n#include "plataforma/linux/q.hpp"\n',
        }, []),
        ("base inclui plataforma", {"base/a.cpp": '#include "plataforma/p.hpp"\n'}, ["base/a.cpp:1"]),
        ("lib inclui uma área", {"lib/l.cpp": '\n#include "hotkey/h.hpp"\n'}, ["lib/l.cpp:2", "hotkey"]),
        ("área inclui o app", {"conta/c.hpp": '#include "app/estado.hpp"\n'}, ["conta/c.hpp:1"]),
        ("área inclui o núcleo", {"conta/c.hpp": '#include "nucleo/estado.hpp"\n'},
         ["conta/c.hpp:1", "conta (áreas) não inclui nucleo (núcleo)"]),
        ("núcleo inclui fluxo", {"nucleo/n.cpp": '#include "ditado/d.hpp"\n'}, ["nucleo/n.cpp:1"]),
        ("fluxo inclui o app", {"ditado/d.cpp": '#include "app/x.hpp"\n'}, ["ditado/d.cpp:1"]),
        ("área inclui fluxo", {"audio/a.cpp": '#include "ditado/d.hpp"\n'}, ["audio/a.cpp:1"]),
        ("porta inclui área", {"plataforma/linux/q.cpp": '#include "audio/a.hpp"\n'}, ["porta linux"]),
        ("interface inclui porta", {"plataforma/p.hpp": '#include "plataforma/linux/q.hpp"\n'}, ["porta linux"]),
        ("app inclui porta", {"app/x.cpp": '#include "plataforma/teste/t.hpp"\n'}, ["porta teste"]),
        ("duas áreas em círculo", {
            "conta/c.cpp": '#include "nuvem/n.hpp"\n', "nuvem/n.cpp": '#include "conta/c.hpp"\n',
        }, ["conta -> nuvem -> conta", "conta/c.cpp:1", "nuvem/n.cpp:1"]),
        ("três áreas em círculo", {
            "texto/t.cpp": '#include "atalhos/a.hpp"\n', "atalhos/a.cpp": '#include "dicionario/d.hpp"\n',
            "dicionario/d.cpp": '#include "texto/t.hpp"\n', "perfil/p.cpp": '#include "texto/t.hpp"\n',
        }, ["atalhos -> dicionario -> texto -> atalhos"]),
        ("dois fluxos em círculo", {
            "ditado/d.cpp": '#include "sincronia/s.hpp"\n', "sincronia/s.cpp": '#include "ditado/d.hpp"\n',
        }, ["ditado -> sincronia -> ditado"]),
        ("pasta fora do mapa", {"nova/n.cpp": ""}, ["src/nova"]),
    ]
    falhas = 0
    for nome, arvore, esperados in casos:
        with tempfile.TemporaryDirectory() as src:
            for relativo, conteudo in arvore.items():
                caminho = os.path.join(src, relativo)
                os.makedirs(os.path.dirname(caminho), exist_ok=True)
                with open(caminho, "w", encoding="utf-8") as f:
                    f.write(conteudo)
            problemas = verificar(src)
        texto = "\n".join(problemas)
        certo = (not problemas) if not esperados else (problemas and all(e in texto for e in esperados))
        if not certo:
            falhas += 1
            print(f"autoteste '{nome}': esperava {esperados or 'nenhum problema'}, veio:\n{texto or '(nada)'}")
    print("autoteste das camadas: " + ("falhou" if falhas else "ok"))
    return 1 if falhas else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--autoteste":
        return autoteste()
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    problemas = verificar(src)
    if problemas:
        print("inclusões fora da direção das camadas:")
        for p in problemas:
            print("  " + p)
        return 1
    print("inclusões na direção das camadas")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
