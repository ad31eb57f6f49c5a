#!/usr/bin/env python3
"""Whole-process figures of the program beside a bare GTK 3 + WebKitGTK 4.1 window (bench/janela_nua.cpp), in
one private desktop session (tests/ambiente.sh), so both run on the same machine under the same load. The bare
window runs twice over: with WebKit's default settings, and drawn as the program draws (hardware acceleration
off), so the program is held against a window like it and the setting's own effect shows apart:

- process start -> page mounted: the program's "o front montou em N ms desde o inicio do processo" and the bare
  window's "montou em N ms desde o inicio do processo" (both from the start time in /proc/self/stat, a clock
  tick of resolution), median of RODADAS start-ups each, alternating, after one discarded warm-up of each;
- memory: the PSS of the whole process tree (the process and every descendant: web, network and sandbox
  processes), summed from /proc/PID/smaps_rollup after 10 s idle, and how many web processes it has; beside
  it the tree's RSS (each process's resident pages, shared ones counted in full: unlike PSS it does not fall
  when other WebKit processes on the machine share the same libraries);
- key press -> bar painted "gravando": TOQUES presses of the dictation hotkey (Win+Alt) sent with XTest
  (xdotool), read from the program's own log: "[barra] pintou em N ms" (from the show request) and the time
  from the log line of the key that completed the combination to the paint line.

- with DADOS=1, only process start -> page mounted with the user's data at two sizes against the program with
  an empty data folder (each data file also in the backup folder with the same bytes, as after any earlier
  run): a 10,000-entry dictionary, a full history and 10,000 notes (13 MB); a 50,000-entry dictionary and
  1,000 styles. Median of RODADAS start-ups of each, alternating, after a warm-up of each; then, for the
  empty folder and the first size, the idle footprint after OCIOSO s: the tree's RSS and PSS and the main
  process's anonymous memory (RssAnon), median of RODADAS runs.

The Rascunho tab opened over no notes and over 10,000, in the real panel: bench/rascunho.py.

  bench/processo.py [PROGRAM]    (default build/release/src/plataforma/linux/vozelo)
  environment: RODADAS (5), TOQUES (20), OCIOSO (10 s), DADOS (0)
"""
import json, os, re, shutil, signal, statistics, subprocess, sys, tempfile, time

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(RAIZ, "bench"))
from arvore_de_processos import arvore, rollup  # noqa: E402

if not os.environ.get("VOZELO_BENCH_NA_SESSAO"):
    os.environ["VOZELO_BENCH_NA_SESSAO"] = "1"
    os.execvp(os.path.join(RAIZ, "tests", "ambiente.sh"), [os.path.join(RAIZ, "tests", "ambiente.sh"), sys.executable, *sys.argv])

PROGRAMA = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(RAIZ, "build/release/src/plataforma/linux/vozelo"))
RODADAS = int(os.environ.get("RODADAS", "5"))
TOQUES = int(os.environ.get("TOQUES", "20"))
OCIOSO = float(os.environ.get("OCIOSO", "10"))


def janela_nua():
    pasta = os.path.join(RAIZ, "build", "bench-processo")
    os.makedirs(pasta, exist_ok=True)
    fonte, exe = os.path.join(RAIZ, "bench", "janela_nua.cpp"), os.path.join(pasta, "janela_nua")
    if not os.path.exists(exe) or os.path.getmtime(exe) < os.path.getmtime(fonte):
        flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "gtk+-3.0", "webkit2gtk-4.1"], text=True).split()
        subprocess.check_call(["c++", "-O2", "-std=c++20", "-o", exe, fonte, *flags])
    return exe


def pss_mib(raiz):
    """The tree's PSS in MiB, its web processes, each process's share ("name PSS"), and the tree's RSS in MiB."""
    total, rss, web, partes = 0, 0, 0, []
    for p in arvore(raiz):
        try:
            campos = rollup(p)
            nome = open(f"/proc/{p}/comm").read().strip()
        except OSError:
            continue
        total += campos.get("Pss", 0)
        rss += campos.get("Rss", 0)
        web += nome == "WebKitWebProces"
        partes.append(f"{nome} {campos.get('Pss', 0) / 1024:.0f}")
    return total / 1024, web, ", ".join(partes), rss / 1024


def anonima_mib(p):
    """The process's own anonymous resident memory (heaps, thread stacks), in MiB."""
    with open(f"/proc/{p}/status") as f:
        for linha in f:
            if linha.startswith("RssAnon:"):
                return int(linha.split()[1]) / 1024
    return 0.0


def esperar(teste, limite=60):
    fim = time.monotonic() + limite
    while time.monotonic() < fim:
        r = teste()
        if r is not None:
            return r
        time.sleep(0.02)
    raise SystemExit("a janela nao montou a tempo")


def parar(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Nua:
    def __init__(self, exe, *opcoes):
        self.proc = subprocess.Popen([exe, *opcoes], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        linha = self.proc.stdout.readline()
        m = re.search(r"montou em (\d+) ms", linha)
        if not m:
            raise SystemExit(f"a janela nua nao montou: {linha!r}")
        self.montou = int(m.group(1))


def dados_grandes(dicionario, notas, estilos, historico):
    """The data files of a user with that much, as file name -> text."""
    arquivos = {
        "dicionario.json": json.dumps({
            "termos": [f"termo{i} da pessoa" for i in range(dicionario // 2)],
            "correcoes": [{"de": f"errado{i}", "para": f"certo{i}"} for i in range(dicionario - dicionario // 2)],
            "pacotes": None}, indent=2, ensure_ascii=False),
    }
    if notas:
        corpo = "<p>" + "uma linha de nota com acentuação, " * 38 + "</p>"
        arquivos["notas.json"] = json.dumps([
            {"id": f"n{i}", "titulo": f"Nota {i}", "corpo": corpo, "fixada": i % 50 == 0,
             "criada_em": "2026-01-02T10:00:00Z", "atualizada_em": "2026-01-02T10:00:00Z"} for i in range(notas)],
            indent=2, ensure_ascii=False)
    if estilos:
        arquivos["estilos.json"] = json.dumps([
            {"id": f"meu{i}", "nome": f"Meu estilo {i}", "instrucao": "escreva curto e direto, " * 10,
             "embutido": False, "quando": "", "aprendidos": [f"exemplo {j}" for j in range(5)]} for i in range(estilos)],
            indent=2, ensure_ascii=False)
    if historico:
        arquivos["historico.json"] = json.dumps([
            {"texto": "um ditado comprido de alguém que fala bastante " * 40, "ms": 9000, "em": 1_700_000_000 + i}
            for i in range(historico)], indent=2, ensure_ascii=False)
    return arquivos


class Programa:
    def __init__(self, arquivos=None):
        self.dados = tempfile.mkdtemp(prefix="vozelo-bench-")
        pasta = os.path.join(self.dados, "app.vozelo.desktop")
        os.makedirs(pasta, mode=0o700)
        with open(os.path.join(pasta, "config.json"), "w") as f:
            json.dump({"onboarding_visto": True, "som_ligado": False}, f)
        if arquivos:
            resguardo = os.path.join(self.dados, "Vozelo")
            os.makedirs(resguardo, mode=0o700)
            shutil.copy(os.path.join(pasta, "config.json"), resguardo)
            for nome, texto in arquivos.items():
                for onde in (pasta, resguardo):
                    with open(os.path.join(onde, nome), "w") as f:
                        f.write(texto)
        self.log = os.path.join(pasta, "vozelo.log")
        env = dict(os.environ, XDG_DATA_HOME=self.dados)
        self.proc = subprocess.Popen([PROGRAMA], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        m = esperar(lambda: re.search(r"o front montou em (\d+) ms desde o inicio do processo", self.texto()))
        self.montou = int(m.group(1))
        self.no_preparo = int(re.search(r"o front montou em (\d+) ms\n", self.texto()).group(1))

    def texto(self):
        try:
            return open(self.log).read()
        except OSError:
            return ""

    def parar(self):
        parar(self.proc)
        shutil.rmtree(self.dados, ignore_errors=True)


def ms_do_dia(hora):
    h, m, s = hora.split(":")
    return (int(h) * 3600 + int(m) * 60 + float(s)) * 1000


def partida_com_dados():
    casos = [("vazio", None),
             ("dicionario 10k, historico cheio, 10k notas", dados_grandes(10_000, 10_000, 0, 40)),
             ("dicionario 50k, 1.000 estilos", dados_grandes(50_000, 0, 1_000, 0))]
    for _, arquivos in casos:  # warm-up
        Programa(arquivos).parar()
    medidas = {nome: [] for nome, _ in casos}
    for _ in range(RODADAS):
        for nome, arquivos in casos:
            p = Programa(arquivos); medidas[nome].append(p.montou); p.parar()
    vazio = statistics.median(medidas["vazio"])
    for nome, _ in casos:
        m = statistics.median(medidas[nome])
        print(f"partida -> painel montado, {nome}: {m:.0f} ms {sorted(medidas[nome])} ({m / vazio:.2f}x o vazio)")
    # Idle footprint: what start-up leaves behind once the pages have read what they show.
    pegadas = {nome: [] for nome, _ in casos[:2]}
    for _ in range(RODADAS):
        for nome, arquivos in casos[:2]:
            p = Programa(arquivos); time.sleep(OCIOSO)
            pss, _, _, rss = pss_mib(p.proc.pid)
            pegadas[nome].append((rss, pss, anonima_mib(p.proc.pid)))
            p.parar()
    base = None
    for nome, lista in pegadas.items():
        rss, pss, anon = (statistics.median(x[i] for x in lista) for i in range(3))
        base = base or (rss, pss, anon)
        print(f"ocioso apos {OCIOSO:.0f} s, {nome}: arvore RSS {rss:.0f} MiB ({rss / base[0]:.2f}x o vazio), "
              f"PSS {pss:.0f} MiB ({pss / base[1]:.2f}x), processo principal anonima {anon:.0f} MiB "
              f"({anon / base[2]:.2f}x)")


def main():
    if os.environ.get("DADOS") == "1":
        carga = os.getloadavg()
        print(f"maquina: nproc {os.cpu_count()}, carga media {carga[0]:.1f} / {carga[1]:.1f} / {carga[2]:.1f}")
        print(f"programa: {PROGRAMA}")
        partida_com_dados()
        carga = os.getloadavg()
        print(f"carga media ao fim: {carga[0]:.1f}")
        return
    nua = janela_nua()
    carga = os.getloadavg()
    print(f"maquina: nproc {os.cpu_count()}, carga media {carga[0]:.1f} / {carga[1]:.1f} / {carga[2]:.1f}")
    print(f"programa: {PROGRAMA}")

    # The two bare windows: WebKit's defaults, and the program's own drawing settings.
    nuas = {"padrao": (), "sem aceleracao": ("--sem-aceleracao",)}
    for _ in range(2):  # warm-up: disk cache, font cache, the shader cache
        for opcoes in nuas.values():
            n = Nua(nua, *opcoes); parar(n.proc)
        p = Programa(); p.parar()
    partidas_nua = {nome: [] for nome in nuas}
    partidas, preparos = [], []
    for _ in range(RODADAS):
        for nome, opcoes in nuas.items():
            n = Nua(nua, *opcoes); partidas_nua[nome].append(n.montou); parar(n.proc)
        p = Programa(); partidas.append(p.montou); preparos.append(p.no_preparo); p.parar()
    mp = statistics.median(partidas)
    print(f"partida -> pagina montada: programa {mp:.0f} ms {sorted(partidas)}; "
          f"do passo de preparo: {statistics.median(preparos):.0f} ms")
    for nome, lista in partidas_nua.items():
        mn = statistics.median(lista)
        print(f"  janela nua ({nome}) {mn:.0f} ms {sorted(lista)}: programa {mp / mn:.2f}x")

    memoria = {}
    for nome, opcoes in nuas.items():
        n = Nua(nua, *opcoes); time.sleep(OCIOSO); memoria[nome] = pss_mib(n.proc.pid); parar(n.proc)
    p = Programa(); time.sleep(OCIOSO); pp, wp, dp, rp = pss_mib(p.proc.pid)
    print(f"memoria apos {OCIOSO:.0f} s: programa com painel e barra PSS {pp:.0f} MiB, RSS {rp:.0f} MiB "
          f"({wp} processo(s) web: {dp})")
    for nome, (pn, wn, dn, rn) in memoria.items():
        print(f"  janela nua ({nome}) PSS {pn:.0f} MiB, RSS {rn:.0f} MiB ({wn} processo web: {dn}): "
              f"programa {pp / pn:.2f}x PSS, {rp / rn:.2f}x RSS")

    if TOQUES:
        for _ in range(TOQUES + 1):
            subprocess.check_call(["xdotool", "keydown", "Super_L", "keydown", "Alt_L"])
            time.sleep(0.6)
            subprocess.check_call(["xdotool", "keyup", "Alt_L", "keyup", "Super_L"])
            time.sleep(3.5)
        log = p.texto()
        pintou = [int(x) for x in re.findall(r"\[barra\] pintou em (\d+) ms", log)]
        tarde = [int(x) for x in re.findall(r"\[barra\] pintou TARDE: (\d+) ms", log)]
        # Key that completed the combination -> the paint line, from the log's own timestamps.
        desde_a_tecla, tecla = [], None
        for linha in log.splitlines():
            hora = linha.split(" ", 1)[0]
            if "[hotkey] tecla Alt desceu" in linha:
                tecla = ms_do_dia(hora)
            elif "[barra] pintou" in linha and tecla is not None:
                desde_a_tecla.append(round(ms_do_dia(hora) - tecla))
                tecla = None
        # The first show of a process also maps the window for the first time: reported on its own.
        print(f"tecla -> barra pintada: primeira {desde_a_tecla[0] if desde_a_tecla else '-'} ms; depois, mediana "
              f"{statistics.median(desde_a_tecla[1:]) if len(desde_a_tecla) > 1 else '-'} ms "
              f"(min {min(desde_a_tecla[1:], default='-')}, max {max(desde_a_tecla[1:], default='-')}, n {len(desde_a_tecla) - 1}); "
              f"log 'pintou em': mediana {statistics.median(pintou) if pintou else '-'} ms, {len(tarde)} tarde(s)")
    p.parar()
    carga = os.getloadavg()
    print(f"carga media ao fim: {carga[0]:.1f}")


main()
