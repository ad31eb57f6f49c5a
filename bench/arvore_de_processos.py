"""A process and its descendants, read from /proc, for the bench scripts."""
import os


def arvore(raiz):
    filhos = {}
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            s = open(f"/proc/{d}/stat").read()
        except OSError:
            continue
        filhos.setdefault(int(s[s.rfind(")") + 2:].split()[1]), []).append(int(d))
    todos, pendentes = [], [raiz]
    while pendentes:
        p = pendentes.pop()
        todos.append(p)
        pendentes += filhos.get(p, [])
    return todos


def rollup(p):
    """A process's smaps_rollup as field -> KiB."""
    campos = {}
    with open(f"/proc/{p}/smaps_rollup") as f:
        for linha in f:
            partes = linha.split()
            if len(partes) == 3 and partes[2] == "kB":
                campos[partes[0].rstrip(":")] = int(partes[1])
    return campos
