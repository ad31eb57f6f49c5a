#!/usr/bin/env python3
"""Every path the design notes and the code's comments name is in the tree: a newcomer who follows one finds
the file.

    caminhos_do_design.py [DOCUMENTO...]   checks docs/DESIGN.md, README.md and the comments of the C++
                                           sources (default), or the documents named, against the tree
    caminhos_do_design.py --autoteste      checks that the rules catch what they must, on a small tree

A path is a run starting with src/, web/, tests/, bench/, scripts/, cmake/ or tools/. It stands when it names
a file or folder, when it is a unit named without its extension ("src/app/inicio" for inicio.cpp and .hpp),
or when its glob ("*", "**", "{a,b}") matches something; the start of a name is not a name ("src/app/ini"
names nothing). Paths that a page's own folder names ("src/notepad/" inside web/) are looked up under web/
too; what the build makes (the folders .gitignore names) is not looked for. In a comment of a C++ source, a
file named from inside src/ ("sincronia/loja.hpp") is looked for there, or beside the source's own top folder
("apoio/x.hpp" in tests/).
"""

import glob
import itertools
import os
import re
import sys
import tempfile

RAIZES = ("src", "web", "tests", "bench", "scripts", "cmake", "tools")
CAMINHO = re.compile(r"(?<![\w./-])((?:%s)/(?:[\w.*{},/-]|<[\w-]+>)*)" % "|".join(RAIZES))
# A placeholder ("src/app/montagem_<area>.*") stands for any name.
MARCADOR = re.compile(r"<[\w-]+>")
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
    caminho = MARCADOR.sub("*", caminho)
    for base in (raiz, os.path.join(raiz, "web")):
        for alternativa in expandir_chaves(caminho):
            alvo = os.path.join(base, alternativa.rstrip("/"))
            if "*" in alternativa:
                if glob.glob(alvo, recursive=True):
                    return True
            elif os.path.exists(alvo) or (not alternativa.endswith("/") and glob.glob(glob.escape(alvo) + ".*")):
                return True
    return False


def pastas_de_src(raiz):
    src = os.path.join(raiz, "src")
    return {p for p in os.listdir(src) if os.path.isdir(os.path.join(src, p))} if os.path.isdir(src) else set()


def enraizados_que_faltam(raiz, texto, fora):
    """The paths from the tree's top folders in the text that name nothing."""
    faltam = []
    for achado in CAMINHO.finditer(texto):
        caminho = achado.group(1).rstrip(".,:;")
        if not any(caminho == i or caminho.startswith(i + "/") for i in fora) and not existe(raiz, caminho):
            faltam.append(caminho)
    return faltam


def verificar(raiz, documentos):
    """The list of problems: "DOCUMENT:LINE: PATH" for each path that names nothing."""
    fora = ignorados(raiz)
    de_src = pastas_de_src(raiz)
    problemas = []
    for documento in documentos:
        with open(os.path.join(raiz, documento), encoding="utf-8") as f:
            for numero, linha in enumerate(f, 1):
                problemas += [f"{documento}:{numero}: {c}" for c in enraizados_que_faltam(raiz, linha, fora)]
                for achado in DE_DENTRO.finditer(linha):
                    caminho = achado.group(1).rstrip(".,")
                    if caminho.endswith(PAGINA):
                        continue  # a page's file, named from its own folder under web/
                    if caminho.split("/")[0] in de_src and not existe(raiz, "src/" + caminho):
                        problemas.append(f"{documento}:{numero}: {caminho}")
    return problemas


FONTES = (".cpp", ".hpp", ".h", ".c")
# A file named from inside a top folder in a comment: "sincronia/loja.hpp", "apoio/processo_filho.hpp".
NO_COMENTARIO = re.compile(r"(?<![\w./-])([a-z_]+/[\w./-]*\.(?:cpp|hpp|h|c|py|sh|ts|tsx))(?![\w/-])")


def comentario(linha):
    """The comment part of a C++ line ("" when none); a "//" inside a string is rare enough to ignore."""
    i = linha.find("//")
    if i < 0 or linha[:i].rstrip().endswith(":") or linha[:i].count('"') % 2:
        return ""  # none, an address, or inside a string
    return linha[i + 2:]


def verificar_codigo(raiz, pastas=("src", "tests", "bench", "tools")):
    """The comments of the C++ sources: "FILE:LINE: PATH" for each path that names nothing."""
    fora = ignorados(raiz)
    de_src = pastas_de_src(raiz)
    problemas = []
    for pasta in pastas:
        for atual, subpastas, arquivos in os.walk(os.path.join(raiz, pasta)):
            subpastas[:] = sorted(p for p in subpastas if os.path.relpath(os.path.join(atual, p), raiz) not in fora)
            for nome in sorted(arquivos):
                if not nome.endswith(FONTES):
                    continue
                caminho_do_arquivo = os.path.join(atual, nome)
                relativo = os.path.relpath(caminho_do_arquivo, raiz)
                with open(caminho_do_arquivo, encoding="utf-8", errors="replace") as f:
                    for numero, linha in enumerate(f, 1):
                        texto = comentario(linha)
                        if not texto:
                            continue
                        problemas += [f"{relativo}:{numero}: {c}" for c in enraizados_que_faltam(raiz, texto, fora)]
                        for achado in NO_COMENTARIO.finditer(texto):
                            caminho = achado.group(1)
                            if caminho.split("/")[0] in RAIZES:
                                continue  # rooted: checked above
                            bases = ["src/" + caminho, f"{pasta}/{caminho}"]
                            if caminho.split("/")[0] in de_src or os.path.isdir(
                                    os.path.join(raiz, pasta, caminho.split("/")[0])):
                                if not any(existe(raiz, b) for b in bases):
                                    problemas.append(f"{relativo}:{numero}: {caminho}")
    return problemas


def conferir(achados, arquivo, casos):
    """What the findings got wrong, against the cases written one a line in that file."""
    falhas = []
    for numero, (caminho, bom) in enumerate(casos, 1):
        denunciado = f"{arquivo}:{numero}: {caminho}" in achados
        if denunciado == bom:
            falhas.append(f"{arquivo}: {caminho}: {'denunciado' if denunciado else 'aceito'} sem razão")
    if len(achados) != sum(1 for _, bom in casos if not bom):
        falhas.append(f"achados a mais em {arquivo}: {achados}")
    return falhas


def autoteste():
    casos = [
        ("src/app/inicio.cpp", True),        # a file
        ("src/app/inicio", True),            # a unit without its extension
        ("src/app/ini", False),              # the start of a name is not a name
        ("src/app/inicio.c", False),         # nor is the start of a file's
        ("src/app/", True),                  # a folder
        ("src/**/*.cpp", True),              # a glob
        ("src/{app,lib}/", True),            # braces
        ("src/{app,sumiu}/", True),          # one alternative is enough
        ("src/app/ini<x>.cpp", True),        # a placeholder stands for any name
        ("src/<area>/sumiu.cpp", False),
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
        falhas += conferir(verificar(raiz, ["DOC.md"]), "DOC.md", casos)
        # The comments of the sources: rooted, from inside src/, from beside the source's own top folder.
        comentarios = [("src/app/inicio.hpp", True), ("app/inicio.hpp", True), ("app/inicio.cpp", True),
                       ("lib/x.cpp", True), ("app/sumiu.hpp", False), ("src/app/ini", False),
                       ("apoio/a.hpp", True), ("apoio/b.hpp", False), ("vozelo/nada.hpp", True)]
        os.makedirs(os.path.join(raiz, "tests", "apoio"))
        open(os.path.join(raiz, "tests", "apoio", "a.hpp"), "w").close()
        with open(os.path.join(raiz, "tests", "t.cpp"), "w") as f:
            f.write("\n".join(f"int x{i};  // see {c}." for i, (c, _) in enumerate(comentarios)))
            f.write('\n#include "app/sumiu.hpp"\nconst char* u = "http://x/app/sumiu.hpp";\n'
                    'const char* c = "// in a string: app/sumiu.hpp";\n')
        falhas += conferir(verificar_codigo(raiz, ("tests",)), "tests/t.cpp", comentarios)
    return falhas


def main(argv):
    if argv[1:] == ["--autoteste"]:
        falhas = autoteste()
    else:
        raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        falhas = verificar(raiz, argv[1:] or ["docs/DESIGN.md", "README.md"])
        if not argv[1:]:
            falhas += verificar_codigo(raiz)
    for falha in falhas:
        print(falha)
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
