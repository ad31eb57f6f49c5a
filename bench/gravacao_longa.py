#!/usr/bin/env python3
"""The program's resident memory around one long hands-free dictation, in a private desktop session
(tests/ambiente.sh): the stand-in backend on a free port (its address through the environment, which test
builds read), an account signed up through the dispatch host, a microphone fed a tone through a null sink, and
the hotkey (Win+Alt) tapped twice with XTest (xdotool) to lock the recording and once more to stop it.

Printed: the main process's RSS and anonymous memory (RssAnon) and the tree's RSS and PSS before the
recording, at its end (just before the stop tap), once the text is pasted ("[ditado] fim" in the log), and
DEPOIS s later, when the pair is on disk and the dictation has answered. The goal: what the recording took is
given back, so the last figure is near the first.

  bench/gravacao_longa.py [BUILD]    (default build/padrao: a build with the tests, whose program reads the
                                      backend's address from the environment)
  environment: MINUTOS (11), DEPOIS (10 s)
"""
import os, re, subprocess, sys, tempfile, time

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(RAIZ, "bench"))
from arvore_de_processos import arvore, rollup  # noqa: E402

if not os.environ.get("VOZELO_BENCH_NA_SESSAO"):
    os.environ["VOZELO_BENCH_NA_SESSAO"] = "1"
    os.execvp(os.path.join(RAIZ, "tests", "ambiente.sh"), [os.path.join(RAIZ, "tests", "ambiente.sh"), sys.executable, *sys.argv])

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(RAIZ, "build/padrao"))
PROGRAMA = os.path.join(BUILD, "src/plataforma/linux/vozelo")
SERVIDOR = os.path.join(BUILD, "tests/servidor/vozelo-servidor-de-teste")
DESPACHO = os.path.join(BUILD, "tests/vozelo-despacho")
MINUTOS = float(os.environ.get("MINUTOS", "11"))
DEPOIS = float(os.environ.get("DEPOIS", "10"))
EMAIL, SENHA = "longa@exemplo.com", "senha-forte-1"



def esperar(teste, limite, o_que):
    fim = time.monotonic() + limite
    while time.monotonic() < fim:
        r = teste()
        if r:
            return r
        time.sleep(0.05)
    raise SystemExit(f"sem {o_que} em {limite:.0f} s")


def status_kib(p, campo):
    with open(f"/proc/{p}/status") as f:
        for linha in f:
            if linha.startswith(campo + ":"):
                return int(linha.split()[1])
    return 0


def arvore_mib(raiz):
    rss = pss = 0
    for p in arvore(raiz):
        try:
            campos = rollup(p)
        except OSError:
            continue
        rss += campos.get("Rss", 0)
        pss += campos.get("Pss", 0)
    return rss / 1024, pss / 1024


def medir(rotulo, p):
    rss, anon = status_kib(p, "VmRSS") / 1024, status_kib(p, "RssAnon") / 1024
    trss, tpss = arvore_mib(p)
    print(f"{rotulo:42s} principal RSS {rss:6.0f} MiB, anonima {anon:6.0f} MiB; arvore RSS {trss:6.0f} MiB, "
          f"PSS {tpss:6.0f} MiB", flush=True)


def despachar(pasta, pedidos):
    """Runs the dispatch host on the data folder over the requests (name, args JSON); its reply lines."""
    entrada = "".join(f'{{"cmd":"{n}","args":{a}}}\n' for n, a in pedidos)
    r = subprocess.run([DESPACHO, pasta], input=entrada, capture_output=True, text=True, timeout=60)
    return [l for l in r.stdout.splitlines() if not l.startswith('{"evento"')]


def tecla(*combinacoes):
    subprocess.check_call(["xdotool", *" ".join(combinacoes).split()])


def main():
    for f in (PROGRAMA, SERVIDOR, DESPACHO):
        if not os.access(f, os.X_OK):
            raise SystemExit(f"nao encontrei {f} (construa a build com os testes)")
    carga = os.getloadavg()
    print(f"maquina: nproc {os.cpu_count()}, carga media {carga[0]:.1f} / {carga[1]:.1f} / {carga[2]:.1f}")
    print(f"programa: {PROGRAMA}; gravacao de {MINUTOS:g} min em maos livres", flush=True)
    tmp = tempfile.mkdtemp(prefix="vozelo-longa-")
    processos = []
    try:
        log_servidor = open(os.path.join(tmp, "servidor.log"), "w+")
        servidor = subprocess.Popen([SERVIDOR, "--demonstracao"], stdout=subprocess.PIPE, stderr=log_servidor, text=True)
        processos.append(servidor)
        endereco = re.search(r"(http://127\.0\.0\.1:\d+)", servidor.stdout.readline()).group(1)
        os.environ.update(VOZELO_ENDERECO_BASE=endereco, VOZELO_ENDERECO_NOVIDADES=endereco + "/atualiza/novidades.json",
                          XDG_DATA_HOME=os.path.join(tmp, "xdg"))
        pasta = os.path.join(tmp, "xdg", "app.vozelo.desktop")
        os.makedirs(pasta, mode=0o700)

        # Signed up and confirmed through the dispatch host, the onboarding seen, the cues off.
        despachar(pasta, [("conta_cadastrar", f'{{"email":"{EMAIL}","senha":"{SENHA}"}}')])
        codigo = esperar(lambda: re.findall(r"código enviado por e-mail para \S+: (\d+)", open(log_servidor.name).read()),
                         10, "o codigo do cadastro")[-1]
        respostas = despachar(pasta, [("conta_confirmar_email", f'{{"email":"{EMAIL}","codigo":"{codigo}"}}'),
                                      ("salvar_config", '{"nova":{"onboarding_visto":true,"som_ligado":false}}')])
        if not any('"entrou":true' in r for r in respostas):
            raise SystemExit(f"o cadastro nao entrou: {respostas}")

        # A microphone of its own: a tone played into a null sink whose monitor is the default source.
        modulos = [subprocess.check_output(["pactl", "load-module", m, *a], text=True).strip() for m, *a in (
            ("module-null-sink", "sink_name=fala_longa", "rate=48000", "channels=1"),
            ("module-remap-source", "master=fala_longa.monitor", "source_name=mic_longa", "channels=1"))]
        subprocess.check_call(["pactl", "set-default-source", "mic_longa"])
        tom = os.path.join(tmp, "tom.wav")
        subprocess.check_call(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", tom, "synth", str(MINUTOS * 60 + 30),
                               "sine", "300-900", "vol", "0.3"])
        fala = subprocess.Popen(["paplay", "--device=fala_longa", tom])
        processos.append(fala)

        programa = subprocess.Popen([PROGRAMA], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processos.append(programa)
        log = os.path.join(pasta, "vozelo.log")
        ler = lambda: open(log).read() if os.path.exists(log) else ""
        esperar(lambda: "[hotkey] hook de teclado instalado" in ler(), 60, "os atalhos do programa")
        esperar(lambda: "o front montou em" in ler(), 60, "o painel montado")
        time.sleep(DEPOIS)
        medir("antes", programa.pid)

        tecla("keydown Super_L keydown Alt_L keyup Alt_L keyup Super_L keydown Super_L keydown Alt_L keyup Alt_L keyup Super_L")
        inicio = time.monotonic()
        while time.monotonic() - inicio < MINUTOS * 60:
            time.sleep(min(60, MINUTOS * 60 - (time.monotonic() - inicio)))
            medir(f"gravando, {(time.monotonic() - inicio) / 60:.1f} min", programa.pid)
        tecla("keydown Super_L keydown Alt_L", "sleep 0.15", "keyup Alt_L keyup Super_L")
        parou = time.monotonic()
        esperar(lambda: "[ditado] fim:" in ler(), 120, "o fim do ditado")
        medir(f"colado ({time.monotonic() - parou:.1f} s depois do toque)", programa.pid)
        time.sleep(DEPOIS)
        medir(f"{DEPOIS:.0f} s depois", programa.pid)
        fim = [l for l in ler().splitlines() if "[ditado] fim:" in l or "[pendente]" in l]
        print("log:", *fim[-3:], sep="\n  ")
        for m in reversed(modulos):
            subprocess.call(["pactl", "unload-module", m])
    finally:
        for p in reversed(processos):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
    carga = os.getloadavg()
    print(f"carga media ao fim: {carga[0]:.1f}")


main()
