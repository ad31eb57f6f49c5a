#!/usr/bin/env python3
"""The Rascunho tab opened over no notes and over a long-time user's 10,000 (14 MB), in the real program's panel
(the probed test build, signed in against the stand-in backend, in one private desktop session): the real-window
test RascunhoComNotas (tests/ponta/paginas_reais_teste.cpp, probe sondas/rascunho_longo.js) run RODADAS times,
each run both cases, and its "[medida]" lines read:

- click on the tab -> list drawn (ms, in the page: the list's first row, or its empty text, and two frames);
  within it, the program's answer to listar_notas (call -> answer, as the page sees it; the rest is the page's
  own: reading the answer, sorting, drawing);
- the web process's growth: PSS and RSS of the WebKit web process(es) just before the click, once the list
  shows, and OCIOSO s later; beside it the main process's anonymous memory (RssAnon) before and after.

Medians over the runs. The times depend on the build: a test build of RelWithDebInfo holds the shipped
program's native speed (a Debug one spends seconds in listar_notas alone).

  bench/rascunho.py [BUILD]      (default build/medida, else build/padrao: a build with VOZELO_TESTES=ON)
  environment: RODADAS (3), OCIOSO (10 s), VOZELO_PROGRAMA_SONDADO (another build's vozelo-sondado, to compare)
"""
import os, re, statistics, subprocess, sys

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RODADAS = int(os.environ.get("RODADAS", "3"))
OCIOSO = int(os.environ.get("OCIOSO", "10"))


def construcao():
    if len(sys.argv) > 1:
        return os.path.abspath(sys.argv[1])
    for nome in ("medida", "padrao"):
        pasta = os.path.join(RAIZ, "build", nome)
        if os.path.exists(os.path.join(pasta, "tests", "ponta", "vozelo_testes_ponta")):
            return pasta
    raise SystemExit("nenhuma build com os testes de ponta (build/medida ou build/padrao)")


def rodada(testes):
    env = dict(os.environ, VOZELO_MEDIDA_OCIOSO=str(OCIOSO))
    saida = subprocess.run([os.path.join(RAIZ, "tests", "ambiente.sh"), testes, "--gtest_filter=NenhumaEDezMil/*"],
                           env=env, capture_output=True, text=True, timeout=1200).stdout
    medidas = []
    for linha in saida.splitlines():
        if not linha.startswith("[medida] "):
            continue
        campos = dict(c.split("=", 1) for c in linha[len("[medida] "):].split())
        m = {k: int(campos[k]) for k in ("notas", "lista_ms", "linhas", "listar_ms", "listar_bytes")}
        for k in ("web_pss_mib", "web_rss_mib", "principal_anonima_mib"):
            m[k] = [float(x) for x in campos[k].split("/")]
        medidas.append(m)
    if "[  FAILED  ]" in saida:
        print("  (uma rodada falhou: " + "; ".join(l for l in saida.splitlines() if "Failure" in l or "FAILED" in l)[:400] + ")")
    return medidas


def main():
    pasta = construcao()
    testes = os.path.join(pasta, "tests", "ponta", "vozelo_testes_ponta")
    carga = os.getloadavg()
    print(f"maquina: nproc {os.cpu_count()}, carga media {carga[0]:.1f} / {carga[1]:.1f} / {carga[2]:.1f}")
    tipo = re.search(r"CMAKE_BUILD_TYPE:STRING=(\w*)", open(os.path.join(pasta, "CMakeCache.txt")).read())
    print(f"build: {pasta} ({tipo.group(1) if tipo else '?'})"
          + (f"; programa sondado: {os.environ['VOZELO_PROGRAMA_SONDADO']}" if os.environ.get("VOZELO_PROGRAMA_SONDADO") else ""))
    por_caso = {}
    for _ in range(RODADAS):
        for m in rodada(testes):
            por_caso.setdefault(m["notas"], []).append(m)
    med = lambda lista, f: statistics.median(f(m) for m in lista)
    for notas, lista in sorted(por_caso.items()):
        print(f"{notas} notas ({len(lista)} rodada(s)): clique -> lista {med(lista, lambda m: m['lista_ms']):.0f} ms "
              f"{sorted(m['lista_ms'] for m in lista)}, {med(lista, lambda m: m['linhas']):.0f} linhas na pagina; "
              f"listar_notas {med(lista, lambda m: m['listar_ms']):.0f} ms "
              f"({med(lista, lambda m: m['listar_bytes']) / 1e6:.1f} MB), a pagina "
              f"{med(lista, lambda m: m['lista_ms'] - m['listar_ms']):.0f} ms")
        for k, nome in (("web_pss_mib", "PSS"), ("web_rss_mib", "RSS")):
            antes = med(lista, lambda m: m[k][0])
            print(f"  processo web {nome}: antes {antes:.0f} MiB; com a lista +{med(lista, lambda m: m[k][1] - m[k][0]):.0f} MiB; "
                  f"apos {OCIOSO} s +{med(lista, lambda m: m[k][2] - m[k][0]):.0f} MiB")
        print(f"  processo principal, anonima: antes {med(lista, lambda m: m['principal_anonima_mib'][0]):.0f} MiB; "
              f"apos {OCIOSO} s +{med(lista, lambda m: m['principal_anonima_mib'][1] - m['principal_anonima_mib'][0]):.0f} MiB")
    carga = os.getloadavg()
    print(f"carga media ao fim: {carga[0]:.1f}")


main()
