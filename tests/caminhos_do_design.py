#!/usr/bin/env python3
"""Every path the design notes name is in the tree: a newcomer who follows one finds the file.

    caminhos_do_design.py [DOCUMENTO...]   checks docs/DESIGN.md and README.md (default) against the tree
    caminhos_do_design.py --autoteste      checks that the rules catch what they must, on a small tree

A path is a run starting with src/, web/, tests/, bench/, scripts/, cmake/ or tools/. It stands when it names
a file or folder, when it is a unit named without its extension ("src/app/inicio" for inicio.cpp and .hpp) or
a prefix of files ("src/app/montagem_"), or when its glob ("*", "**", "{a,b}") matches something. Paths that
a page's own folder names ("src/notepad/" inside web/) are looked up under web/ too; what the build makes
(the folders .gitignore names) is not looked for.
"""

import glob
import itertools
import os
import re
import sys
import tempfile

RAIZES = ("src", "web", "tests", "bench", "scripts", "cmake", "tools")
CAMINHO = re.compile(r"(?<![\w./-])((?:%s)/[\w.*{},/-]*)" % "|".join(RAIZES))
# The notes also name a unit from inside src/ ("`lib/diario`", "`app/inicio.cpp`"): a quoted path whose first
# folder is one of src/'s is looked for there.
PAGINA = (".ts", ".tsx", ".css", ".html")
DE_DENTRO = re.compile(r"`([a-z_]+/[\w.*{},/-]*)`")


def expandir_chaves(padrao):
    """"a/{b,c}/d" -> ["a/b/d", "a/c/d"]; nested braces are not used in the notes."""
    partes = re.split(r"(\{[^{}]*\})", padrao)
    opcoes = [p[1:-1].split(",") if p.startswith("{") else [p] for p in partes]
    return ["".join(c) for c in itertools.product(*opcoes)]


def ignorados(raiz):
    """Folders the build makes, from .gitignore's anchored folder lines ("/web/dist/")."""
    saida = []
    try:
        with open(os.path.join(raiz, ".gitignore"), encoding="utf-8") as f:
            for linha in f:
                linha = linha.strip()
                if linha.startswith("/") and not linha.startswith("#"):
                    saida.append(linha.strip("/"))
    except OSError:
        pass
    return saida


def existe(raiz, caminho):
    for base in (raiz, os.path.join(raiz, "web")):
        for alternativa in expandir_chaves(caminho):
            alvo = os.path.join(base, alternativa.rstrip("/"))
            if "*" in alternativa:
                if glob.glob(alvo, recursive=True):
                    return True
            elif os.path.exists(alvo) or glob.glob(glob.escape(alvo) + "*"):
                return True
    return False


def verificar(raiz, documentos):
    """The list of problems: "DOCUMENT:LINE: PATH" for each path that names nothing."""
    fora = ignorados(raiz)
    pastas_de_src = {p for p in os.listdir(os.path.join(raiz, "src")) if os.path.isdir(os.path.join(raiz, "src", p))} \
        if os.path.isdir(os.path.join(raiz, "src")) else set()
    problemas = []
    for documento in documentos:
        with open(os.path.join(raiz, documento), encoding="utf-8") as f:
            for numero, linha in enumerate(f, 1):
                for achado in CAMINHO.finditer(linha):
                    caminho = achado.group(1).rstrip(".,")
                    if any(caminho == i or caminho.startswith(i + "/") for i in fora):
                        continue
                    if not existe(raiz, caminho):
                        problemas.append(f"{documento}:{numero}: {caminho}")
                for achado in DE_DENTRO.finditer(linha):
                    caminho = achado.group(1).rstrip(".,")
                    if caminho.endswith(PAGINA):
                        continue  # a page's file, named from its own folder under web/
                    if caminho.split("/")[0] in pastas_de_src and not existe(raiz, "src/" + caminho):
                        problemas.append(f"{documento}:{numero}: {caminho}")
    return problemas


def autoteste():
    casos = [
        ("src/app/inicio.cpp", True),        # a file
        ("src/app/inicio", True),            # a unit without its extension
        ("src/app/ini", True),               # a prefix of files
        ("src/app/", True),                  # a folder
        ("src/**/*.cpp", True),              # a glob
        ("src/{app,lib}/", True),            # braces
        ("src/{app,sumiu}/", True),          # one alternative is enough
        ("src/notepad/", True),              # a page folder, under web/
        ("web/dist/x.js", True),             # built, not looked for
        ("src/sumiu.cpp", False),
        ("src/app/sumiu", False),
        ("src/**/*.rs", False),
        ("app/inicio", True),                # a unit named from inside src/
        ("app/sumiu.cpp", False),
        ("abas/sumiu.ts", True),             # not a folder of src/: not looked for
    ]
    falhas = []
    with tempfile.TemporaryDirectory() as raiz:
        for arquivo in ("src/app/inicio.cpp", "src/app/inicio.hpp", "src/lib/x.cpp", "web/src/notepad/a.ts"):
            os.makedirs(os.path.join(raiz, os.path.dirname(arquivo)), exist_ok=True)
            open(os.path.join(raiz, arquivo), "w").close()
        with open(os.path.join(raiz, ".gitignore"), "w") as f:
            f.write("/web/dist/\n")
        with open(os.path.join(raiz, "DOC.md"), "w") as f:
            f.write("\n".join(f"see `{c}`." for c, _ in casos) + "\nnot a path: vozelo/src/sumiu\n")
        achados = verificar(raiz, ["DOC.md"])
        for numero, (caminho, bom) in enumerate(casos, 1):
            denunciado = f"DOC.md:{numero}: {caminho}" in achados
            if denunciado == bom:
                falhas.append(f"{caminho}: {'denunciado' if denunciado else 'aceito'} sem razão")
        if len(achados) != sum(1 for _, bom in casos if not bom):
            falhas.append(f"achados a mais: {achados}")
    return falhas


def main(argv):
    if argv[1:] == ["--autoteste"]:
        falhas = autoteste()
    else:
        raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        falhas = verificar(raiz, argv[1:] or ["docs/DESIGN.md", "README.md"])
    for falha in falhas:
        print(falha)
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
