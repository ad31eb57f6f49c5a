#!/usr/bin/env python3
"""Writes src/base/unicode_tabelas.inc from the Unicode Character Database.

Run by hand when the Unicode version moves (the output is committed, so neither the build nor the program
needs the database or ICU):

    apt-get install unicode-data
    python3 scripts/gerar_unicode.py [--ucd /usr/share/unicode] [--saida src/base/unicode_tabelas.inc]

Tables written (all sorted, non-overlapping, searched by binary search in unicode.cpp):
  ESPACO          White_Space (PropList.txt).
  ALFANUMERICO    Alphabetic or numeric: general categories Lu Ll Lt Lm Lo Nl plus Other_Alphabetic (the
                  definition of the derived Alphabetic property) together with Nd and No. When
                  DerivedCoreProperties.txt is present the derived Alphabetic is checked against it.
  CASED           Cased, and CASE_IGNORABLE, Case_Ignorable (DerivedCoreProperties.txt), for the Final_Sigma
                  rule of lower-casing.
  MINUSCULA       Simple lower-case mappings of UnicodeData.txt as runs: every `passo`-th code point from
                  `primeiro` to `ultimo` maps to itself plus `delta`.
  MINUSCULA_ESPECIAL
                  Unconditional lower-case mappings of SpecialCasing.txt that differ from the simple one
                  (U+0130 -> U+0069 U+0307), up to three code points each.
The one context-dependent, language-neutral rule (Final_Sigma for U+03A3) is applied in code.
"""

import argparse
import os
import re
import sys

MAXIMO = 0x10FFFF


def ler_unicode_data(caminho):
    """Returns ({code point: general category}, {code point: simple lowercase})."""
    categoria, minuscula = {}, {}
    inicio_faixa = None
    with open(caminho, encoding="utf-8") as f:
        for linha in f:
            campos = linha.rstrip("\n").split(";")
            if len(campos) < 15:
                continue
            ponto, nome, cat = int(campos[0], 16), campos[1], campos[2]
            if nome.endswith(", First>"):
                inicio_faixa = ponto
                continue
            if nome.endswith(", Last>"):
                for p in range(inicio_faixa, ponto + 1):
                    categoria[p] = cat
                inicio_faixa = None
                continue
            categoria[ponto] = cat
            if campos[13]:
                minuscula[ponto] = int(campos[13], 16)
    return categoria, minuscula


def ler_propriedades(caminho, nomes):
    """Returns {property name: set of code points} for the wanted names of a PropList-style file."""
    conjuntos = {n: set() for n in nomes}
    versao = None
    with open(caminho, encoding="utf-8") as f:
        for linha in f:
            if versao is None:
                achado = re.match(r"#\s*\S+-(\d+\.\d+\.\d+)\.txt", linha)
                if achado:
                    versao = achado.group(1)
            dados = linha.split("#", 1)[0].strip()
            if not dados:
                continue
            faixa, nome = (c.strip() for c in dados.split(";")[:2])
            if nome not in conjuntos:
                continue
            if ".." in faixa:
                a, b = (int(x, 16) for x in faixa.split(".."))
            else:
                a = b = int(faixa, 16)
            conjuntos[nome].update(range(a, b + 1))
    return conjuntos, versao


def ler_special_casing(caminho, minuscula):
    """Unconditional lower-case mappings that differ from the simple mapping."""
    especiais = {}
    condicionais = []
    with open(caminho, encoding="utf-8") as f:
        for linha in f:
            dados = linha.split("#", 1)[0].strip()
            if not dados:
                continue
            campos = [c.strip() for c in dados.split(";")]
            ponto = int(campos[0], 16)
            baixa = [int(x, 16) for x in campos[1].split()]
            condicao = campos[4] if len(campos) > 4 else ""
            if condicao:
                condicionais.append((ponto, condicao))
                continue
            if baixa != [minuscula.get(ponto, ponto)]:
                especiais[ponto] = baixa
    # Language-tagged rules (lt, tr, az) are not applied: texts carry no language. The only neutral
    # conditional rule must be Final_Sigma on U+03A3, which unicode.cpp implements by hand.
    neutras = [(p, c) for p, c in condicionais if not re.match(r"[a-z]{2}\b", c)]
    if neutras != [(0x03A3, "Final_Sigma")]:
        sys.exit(f"SpecialCasing mudou: regras condicionais neutras {neutras}; revise unicode.cpp")
    for ponto, baixa in especiais.items():
        if len(baixa) > 3:
            sys.exit(f"mapeamento de U+{ponto:04X} tem mais de 3 pontos")
    return especiais


def faixas(conjunto):
    """Sorted list of (first, last) runs of consecutive code points."""
    saida = []
    for p in sorted(conjunto):
        if saida and saida[-1][1] == p - 1:
            saida[-1][1] = p
        else:
            saida.append([p, p])
    return [tuple(f) for f in saida]


def corridas_de_minuscula(minuscula):
    """Runs (first, last, delta, step) covering every mapping exactly once.

    A run of step 2 only skips code points that have no mapping of their own, so runs never overlap and
    one binary search on `first` finds the only candidate.
    """
    pontos = sorted(minuscula)
    corridas = []
    i = 0
    while i < len(pontos):
        primeiro = pontos[i]
        delta = minuscula[primeiro] - primeiro
        passo, ultimo = 1, primeiro
        j = i + 1
        if j < len(pontos) and minuscula[pontos[j]] - pontos[j] == delta:
            distancia = pontos[j] - primeiro
            if distancia == 1 or (distancia == 2 and primeiro + 1 not in minuscula):
                passo = distancia
        while j < len(pontos):
            p = pontos[j]
            if p != ultimo + passo or minuscula[p] - p != delta:
                break
            if passo == 2 and ultimo + 1 in minuscula:
                break
            ultimo = p
            j += 1
        corridas.append((primeiro, ultimo, delta, passo))
        i = j
    # Self-check: the runs reproduce the mapping and nothing else.
    reconstruido = {}
    for primeiro, ultimo, delta, passo in corridas:
        for p in range(primeiro, ultimo + 1, passo):
            reconstruido[p] = p + delta
    if reconstruido != minuscula:
        sys.exit("corridas de minúsculas não reproduzem o mapeamento")
    for a, b in zip(corridas, corridas[1:]):
        if a[1] >= b[0]:
            sys.exit("corridas de minúsculas se sobrepõem")
    return corridas


def escrever_tabela(saida, tipo, nome, linhas, por_linha):
    saida.append(f"constexpr {tipo} {nome}[] = {{")
    for k in range(0, len(linhas), por_linha):
        saida.append("    " + " ".join(linhas[k:k + por_linha]))
    saida.append("};")
    saida.append("")


def main():
    argumentos = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    argumentos.add_argument("--ucd", default="/usr/share/unicode")
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    argumentos.add_argument("--saida", default=os.path.join(raiz, "src", "base", "unicode_tabelas.inc"))
    opcoes = argumentos.parse_args()

    categoria, minuscula = ler_unicode_data(os.path.join(opcoes.ucd, "UnicodeData.txt"))
    lista, versao = ler_propriedades(os.path.join(opcoes.ucd, "PropList.txt"),
                                     ["White_Space", "Other_Alphabetic"])
    derivadas, versao_derivadas = ler_propriedades(os.path.join(opcoes.ucd, "DerivedCoreProperties.txt"),
                                                   ["Alphabetic", "Cased", "Case_Ignorable"])
    if versao_derivadas != versao:
        sys.exit(f"versões diferentes: PropList {versao}, DerivedCoreProperties {versao_derivadas}")
    especiais = ler_special_casing(os.path.join(opcoes.ucd, "SpecialCasing.txt"), minuscula)

    alfabetico = {p for p, c in categoria.items() if c in ("Lu", "Ll", "Lt", "Lm", "Lo", "Nl")}
    alfabetico |= lista["Other_Alphabetic"]
    if alfabetico != derivadas["Alphabetic"]:
        sys.exit("Alphabetic derivado difere de DerivedCoreProperties.txt")
    numerico = {p for p, c in categoria.items() if c in ("Nd", "Nl", "No")}

    def hexa(p):
        return f"0x{p:04X}"

    def linhas_de_faixas(conjunto):
        return [f"{{{hexa(a)}, {hexa(b)}}}," for a, b in faixas(conjunto)]

    saida = [
        f"// Generated by scripts/gerar_unicode.py from the Unicode Character Database {versao}. Do not edit;",
        "// run the script again instead. Included by unicode.cpp, which defines Faixa, CorridaMinuscula and",
        "// MinusculaEspecial.",
        "",
    ]
    escrever_tabela(saida, "Faixa", "ESPACO", linhas_de_faixas(lista["White_Space"]), 6)
    escrever_tabela(saida, "Faixa", "ALFANUMERICO", linhas_de_faixas(alfabetico | numerico), 6)
    escrever_tabela(saida, "Faixa", "CASED", linhas_de_faixas(derivadas["Cased"]), 6)
    escrever_tabela(saida, "Faixa", "CASE_IGNORABLE", linhas_de_faixas(derivadas["Case_Ignorable"]), 6)
    escrever_tabela(saida, "CorridaMinuscula", "MINUSCULA",
                    [f"{{{hexa(a)}, {hexa(b)}, {d}, {s}}}," for a, b, d, s in corridas_de_minuscula(minuscula)],
                    4)
    escrever_tabela(saida, "MinusculaEspecial", "MINUSCULA_ESPECIAL",
                    [f"{{{hexa(p)}, {{{', '.join(hexa(x) for x in m)}}}}}," for p, m in sorted(especiais.items())],
                    2)

    with open(opcoes.saida, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(saida))
    print(f"{opcoes.saida}: Unicode {versao}")


if __name__ == "__main__":
    main()
