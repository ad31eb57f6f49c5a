// The panel's frame at work: the start sequence, the native events, the settings saves, the reloads, the
// account and the usage ping, all over one store (estado.ts). Tabs reach it through `usePainel()`.
//
// Settings saves are whole records, so each one first reads the stored settings again and lays the page's
// changes on them: a value the program changed by itself since the page last read (the mode-switch hotkey,
// the one-time suggestion flag) is never written back stale. Saves and re-reads run one at a time, in
// order. The page shows a change at once; only a resolved save keeps it: a rejection is shown in
// `erroDeAjustes` and the stored settings are read back, so the page never shows what the next start
// would not have. Changes kept for the modal's "Salvar" (`editarConfig`) stay laid over every re-read and
// go with the next save of any kind, as a save of the whole copy would carry them.
//
// Single-threaded; the clock, the timers and the document are given so tests drive them.
import { CONFIG_PADRAO } from "../config_padrao";
import { comoFrase } from "../frase";
import type { ArgumentosDaChamada, NomeDeComando, NomeDeEvento, Ouvinte, Ponte, ResultadoDe } from "../ponte";
import type { Config, EstadoDaConta, Nota } from "../comandos.gerado";
import { criarGravacaoDeNotas } from "../editor/gravacao";
import { mesmasNotas } from "../editor/notas";
import { criarCasca, type Casca } from "./casca";
import { criarLojaDoPainel, TRACOS_DA_ONDA, type LojaDoPainel } from "./estado";
import { novaInstalacao } from "./inicio";

export type ListaRecarregavel = "dicionario" | "pacotes" | "estilos" | "lugares" | "appsDosModos" | "atalhos" | "notas";

export interface OpcoesDoControle {
  ponte: Ponte;
  desenvolvimento: boolean;
  // sample answers outside the program (development builds only)
  amostras?: Partial<{ [N in NomeDeComando]: ResultadoDe<N> }>;
  casca?: Casca;
  documento?: Document;
  // The page address's query (location.search): in demo mode its key "admin" offers the administrator's tab.
  consulta?: string;
  definirIntervalo?: (fn: () => void, ms: number) => unknown;
  // A one-off delay; the answer cancels it.
  definirEspera?: (fn: () => void, ms: number) => () => void;
}

export interface ControleDoPainel {
  loja: LojaDoPainel;
  casca: Casca;
  chamar<N extends NomeDeComando>(nome: N, ...args: ArgumentosDaChamada<N>): Promise<ResultadoDe<N>>;
  iniciar(): Promise<void>;
  salvarAgora(mudancas: Partial<Config>): Promise<boolean>;
  editarConfig<K extends keyof Config>(chave: K, valor: Config[K]): void;
  // The settings modal's "Salvar": the changes kept by `editarConfig`, on the stored settings.
  salvarAjustes(): Promise<boolean>;
  relerConfig(): Promise<void>;
  recarregarHistorico(): Promise<void>;
  // "Limpar histórico": the program clears it (a refusal rejects with its text), the stage forgets the last
  // dictation, and the lists are read again.
  limparHistorico(): Promise<void>;
  recarregar(...listas: ListaRecarregavel[]): Promise<void>;
  definirConta(conta: EstadoDaConta): void;
  sair(): Promise<void>;
  // Resolves true once the program stored the list. Sent with the list it changes (editor/gravacao.ts).
  salvarNotas(lista: Nota[]): Promise<boolean>;
  // The notes list, asked of the program the first time a part of the panel shows it (the Rascunho tab), not
  // at start: a long-time user's thousands of notes stay out of the page until then. Later calls wait for the
  // same reading; the lists that arrive afterwards come by "vozelo:notas".
  lerNotas(): Promise<void>;
  // The Rascunho tab's say on a list from the other page: true when it saved its waiting typing instead,
  // over the list it typed on, and the arriving list is to be dropped (the joined one follows).
  guardarNotas(guarda: ((lista: Nota[]) => boolean) | null): void;
  medir(tipo: string): void;
  // The last error is over (a kept recording transcribed after all): the stage and the side bar are idle.
  esquecerErro(): void;
}

// How long a failed dictation's error stays before the panel is back to idle: as long as the bar shows it.
export const MS_DO_ERRO = 5000;

// A refusal's text as it came, to follow a prefix ("Não salvei: …"); and as a sentence of its own.
const textoDaRecusa = (e: unknown) =>
  typeof e === "string" ? e : e instanceof Error ? e.message : "Algo deu errado. Tenta de novo.";
export const textoDoErro = (e: unknown) => comoFrase(textoDaRecusa(e));

export function criarControleDoPainel(o: OpcoesDoControle): ControleDoPainel {
  const loja = criarLojaDoPainel();
  const { ponte } = o;
  const casca = o.casca ?? criarCasca(ponte, o.desenvolvimento);
  const amostras = (o.desenvolvimento ? o.amostras : undefined) ?? {};

  const chamar = <N extends NomeDeComando>(nome: N, ...args: ArgumentosDaChamada<N>) =>
    ponte.chamar(nome, (amostras[nome] ?? null) as ResultadoDe<N>, ...args);

  // --- settings ---------------------------------------------------------------------------------------
  let fila: Promise<unknown> = Promise.resolve();
  let editadas: Partial<Config> = {};
  const emVoo: Partial<Config>[] = [];
  const naFila = <T>(trabalho: () => Promise<T>): Promise<T> => {
    const vez = fila.then(trabalho);
    fila = vez.then(
      () => {},
      () => {},
    );
    return vez;
  };
  const mostrarConfig = (base: Config) =>
    loja.definir({ config: Object.assign({}, base, editadas, ...emVoo) as Config });

  const lerConfigGuardada = async (): Promise<Config | null> => {
    try {
      const c = await chamar("ler_config");
      return c && typeof c === "object" ? c : null;
    } catch {
      return null;
    }
  };

  const relerConfig = () =>
    naFila(async () => {
      const lida = await lerConfigGuardada();
      if (lida) mostrarConfig(lida);
    });

  // Every save carries the changes kept for "Salvar" too, as a save of the whole copy would.
  const gravar = (mudancas: Partial<Config>): Promise<boolean> => {
    const atual = loja.ler().config;
    if (!atual) return Promise.resolve(false);
    emVoo.push(mudancas);
    loja.definir({ config: { ...atual, ...mudancas } });
    return naFila(async () => {
      const lida = (await lerConfigGuardada()) ?? loja.ler().config ?? atual;
      const enviadas = editadas;
      const nova: Config = { ...lida, ...enviadas, ...mudancas };
      const sair = () => emVoo.splice(emVoo.indexOf(mudancas), 1);
      try {
        await chamar("salvar_config", { nova });
        sair();
        // What was edited again while the save ran stays for the next save.
        const resto: Partial<Config> = {};
        for (const [k, v] of Object.entries(editadas) as [keyof Config, unknown][])
          if (!Object.is(v, enviadas[k])) (resto as Record<string, unknown>)[k] = v;
        editadas = resto;
        mostrarConfig(nova);
        loja.definir({ erroDeAjustes: null });
        return true;
      } catch (erro) {
        sair();
        editadas = {};
        loja.definir({ erroDeAjustes: textoDaRecusa(erro) });
        mostrarConfig((await lerConfigGuardada()) ?? lida);
        return false;
      }
    });
  };

  const salvarAgora = (mudancas: Partial<Config>) => {
    for (const k of Object.keys(mudancas) as (keyof Config)[]) delete editadas[k];
    return gravar(mudancas);
  };

  const editarConfig = <K extends keyof Config>(chave: K, valor: Config[K]) => {
    const atual = loja.ler().config;
    if (!atual) return;
    editadas = { ...editadas, [chave]: valor };
    loja.definir({ config: { ...atual, [chave]: valor } });
  };

  const salvarAjustes = () => gravar({});

  // --- lists ------------------------------------------------------------------------------------------
  const encher = <N extends NomeDeComando>(nome: N, aplicar: (v: ResultadoDe<N>) => void): Promise<void> =>
    (chamar as (n: N) => Promise<ResultadoDe<N>>)(nome).then(aplicar, () => {});

  let ultimasNotas: readonly Nota[] | null = null;
  const aceitarNotas = (lista: Nota[]) => {
    ultimasNotas = lista;
    loja.definir({ notas: lista, notasLidas: true });
  };
  const gravacaoDasNotas = criarGravacaoDeNotas((lista, { base, novas }) => chamar("salvar_notas", { lista, base, novas }));
  let guardaDasNotas: ((lista: Nota[]) => boolean) | null = null;

  const RECARGAS: Record<ListaRecarregavel, () => Promise<void>> = {
    dicionario: () => encher("ler_dicionario", (dicionario) => loja.definir({ dicionario })),
    pacotes: () => encher("ler_pacotes", (v) => Array.isArray(v) && loja.definir({ pacotes: v })),
    estilos: () => encher("ler_estilos", (v) => Array.isArray(v) && loja.definir({ estilos: v })),
    lugares: () => encher("lugares_vistos", (v) => Array.isArray(v) && loja.definir({ lugares: v })),
    appsDosModos: () => encher("apps_dos_modos", (v) => v && typeof v === "object" && loja.definir({ appsDosModos: v })),
    atalhos: () => encher("ler_atalhos", (v) => Array.isArray(v) && loja.definir({ atalhos: v })),
    notas: () =>
      encher("listar_notas", (v) => {
        if (!Array.isArray(v)) return;
        aceitarNotas(v);
        gravacaoDasNotas.aceitou();
      }),
  };
  const recarregar = async (...listas: ListaRecarregavel[]) => {
    await Promise.all(listas.map((l) => RECARGAS[l]()));
  };

  const recarregarHistorico = async () => {
    await Promise.all([
      encher("ler_historico", (v) => Array.isArray(v) && loja.definir({ historico: v })),
      encher("ler_estatisticas", (v) => v && typeof v === "object" && loja.definir({ estatisticas: v })),
    ]);
  };

  const limparHistorico = async () => {
    await chamar("limpar_historico");
    loja.definir({ ultimoTexto: "", ultimoMs: null });
    await recarregarHistorico();
  };

  // --- account ----------------------------------------------------------------------------------------
  // Demo mode (outside the program, development build): the tab is offered to look at its sample reply.
  const administradorDeDemo = () => {
    if (!o.desenvolvimento || ponte.dentroDoPrograma()) return false;
    const consulta = o.consulta ?? (typeof location === "undefined" ? "" : location.search);
    return new URLSearchParams(consulta).has("admin");
  };
  // Only an answer that carries the flag decides it; one without it (or without a quota) keeps what is known
  // of the same account, and another account or a sign-out starts from nothing.
  const definirConta = (conta: EstadoDaConta) => {
    const antes = loja.ler();
    const mesmaConta = conta.entrou && antes.conta?.entrou === true && antes.conta.email === conta.email;
    const dito = conta.cota && typeof conta.cota.admin === "boolean" ? conta.cota.admin : null;
    const sabido = dito ?? (mesmaConta && antes.administrador);
    loja.definir({ conta, administrador: (conta.entrou && sabido) || administradorDeDemo() });
  };

  // --- the end of an error ---------------------------------------------------------------------------
  const espera =
    o.definirEspera ??
    ((fn: () => void, ms: number) => {
      const t = setTimeout(fn, ms);
      return () => clearTimeout(t);
    });
  let cancelarFimDoErro = () => {};
  const esquecerErro = () => {
    cancelarFimDoErro();
    loja.definir((e) => (e.estado === "erro" ? { ...e, estado: "ocioso", ultimoErro: "" } : { ...e, ultimoErro: "" }));
  };

  // --- usage ping -------------------------------------------------------------------------------------
  const instalacao = async (): Promise<string> => {
    const c = loja.ler().config;
    if (c?.instalacao) return c.instalacao;
    const id = novaInstalacao();
    await salvarAgora({ instalacao: id });
    return id;
  };
  const medir = (tipo: string) => {
    void instalacao().then((id) => chamar("medir", { tipo, instalacao: id }).catch(() => {}));
  };
  let mediuAbertura = false;
  loja.assinar((e) => {
    if (mediuAbertura || !e.config || !e.conta || e.conta.entrou) return;
    mediuAbertura = true;
    // Outside this delivery: the ping may save the installation id, which changes the store again.
    queueMicrotask(() => medir("app_abriu"));
  });

  // --- theme ------------------------------------------------------------------------------------------
  const documento = o.documento ?? (typeof document === "undefined" ? undefined : document);
  loja.assinar((e) => {
    const raiz = documento?.documentElement;
    if (!raiz || !e.config) return;
    if (e.config.tema === "claro") raiz.setAttribute("data-tema", "claro");
    else raiz.removeAttribute("data-tema");
  });

  // --- events -----------------------------------------------------------------------------------------
  let ultimoFora = false;
  let ultimoColado = true;
  // Payloads are typed from the generated event table; each listener still reads them defensively, since
  // they are outside data.
  const EVENTOS: { [E in NomeDeEvento]?: Ouvinte<E> } = {
    "vozelo:estado": (dados) => {
      if (!dados || typeof dados !== "object") return;
      const d = dados;
      const erro = typeof d.erro === "string" ? comoFrase(d.erro) : "";
      cancelarFimDoErro();
      // The program sends nothing after an error: it stays on screen as long as the bar shows it.
      if (d.estado === "erro") cancelarFimDoErro = espera(esquecerErro, MS_DO_ERRO);
      loja.definir((e) => ({
        ...e,
        estado: d.estado,
        travado: d.travado === true,
        ultimoTexto: typeof d.texto === "string" ? d.texto : e.ultimoTexto,
        ultimoErro: erro,
        ultimoMs: typeof d.ms === "number" ? d.ms : e.ultimoMs,
        ditadoConcluido:
          typeof d.ms === "number"
            ? {
                n: e.ditadoConcluido.n + 1,
                texto: typeof d.texto === "string" ? d.texto : "",
                fora: ultimoFora,
                colado: ultimoColado,
              }
            : e.ditadoConcluido,
      }));
      if (erro || typeof d.ms === "number") void recarregarHistorico();
    },
    "vozelo:nivel": (dados) => {
      const n = typeof dados === "number" && Number.isFinite(dados) ? Math.min(1, Math.max(0, dados)) : 0;
      loja.definir((e) => ({ ...e, nivel: n, ondas: [...e.ondas.slice(1 - TRACOS_DA_ONDA), n] }));
    },
    "vozelo:ditado": (dados) => {
      ultimoFora = (dados as { fora_do_app?: unknown } | null)?.fora_do_app === true;
      ultimoColado = (dados as { colado?: unknown } | null)?.colado !== false;
    },
    "vozelo:cota": (dados) => {
      const conta = loja.ler().conta;
      if (conta && dados && typeof dados === "object") definirConta({ ...conta, cota: dados });
    },
    "vozelo:conta": () => {
      chamar("conta_estado").then(definirConta, () => {});
    },
    "vozelo:sincronizou": () => {
      void recarregar("dicionario", "pacotes", "estilos", "lugares", "appsDosModos", "atalhos").then(recarregarHistorico);
    },
    "vozelo:teste_texto": (dados) => {
      if (typeof dados === "string") loja.definir((e) => ({ ...e, testeOuvido: [...e.testeOuvido, dados] }));
    },
    "vozelo:teste_erro": (dados) => loja.definir({ testeErro: typeof dados === "string" ? dados : null }),
    "vozelo:tecla": (dados) => {
      const t = dados as { nome?: unknown; baixa?: unknown } | null;
      if (!t || typeof t.nome !== "string") return;
      const nome = t.nome;
      loja.definir((e) => {
        const tem = e.teclas.includes(nome);
        if (t.baixa === true) return tem ? e : { ...e, teclas: [...e.teclas, nome] };
        return tem ? { ...e, teclas: e.teclas.filter((k) => k !== nome) } : e;
      });
    },
    "vozelo:notas": (dados) => {
      if (!Array.isArray(dados)) return;
      if (ultimasNotas && mesmasNotas(ultimasNotas, dados)) return;
      if (guardaDasNotas?.(dados)) return;
      aceitarNotas(dados);
      gravacaoDasNotas.aceitou();
    },
    "vozelo:modo-trocado": () => void relerConfig(),
    "vozelo:bandeja": (dados) => {
      if (typeof dados === "boolean") loja.definir({ bandeja: dados });
    },
    "sugere-automatico": () => {
      loja.definir({ sugestaoAutomatica: true });
      void relerConfig();
    },
    "automatico-excecao": () => loja.definir({ excecaoAutomatica: true }),
  };

  const iniciar = async () => {
    const dentro = ponte.dentroDoPrograma();
    if (dentro) await chamar("front_montou").catch(() => {});
    await casca.versao().then(
      (versao) => loja.definir({ versao }),
      () => {},
    );
    await encher("perfil_foto", (foto) => loja.definir({ foto: typeof foto === "string" && foto ? foto : null }));
    await encher("listar_microfones", (v) => Array.isArray(v) && loja.definir({ microfones: v }));
    // Asked at once, in its place in the order; saves queue behind it.
    const lendo = lerConfigGuardada();
    void naFila(async () => {
      const c = await lendo;
      if (c) mostrarConfig({ ...CONFIG_PADRAO, ...c });
    });
    void encher("listar_ancoras", (v) => Array.isArray(v) && loja.definir({ ancoras: v }));
    void encher("bandeja_presente", (v) => typeof v === "boolean" && loja.definir({ bandeja: v }));
    void encher(
      "arquivos_retidos",
      (v) => Array.isArray(v) && loja.definir({ retidos: v.filter((t): t is string => typeof t === "string") }),
    );
    void recarregar("dicionario", "pacotes", "estilos", "appsDosModos", "atalhos");
    void casca.inicioAutomaticoLigado().then(
      (inicioAutomatico) => loja.definir({ inicioAutomatico }),
      () => loja.definir({ inicioAutomatico: false }),
    );
    void encher("conta_estado", (c) => c && typeof c === "object" && definirConta(c));
    void recarregarHistorico();
    const assinar = <E extends NomeDeEvento>(nome: E) => {
      const fn = EVENTOS[nome];
      if (fn) ponte.ouvir(nome, fn);
    };
    if (dentro) for (const nome of Object.keys(EVENTOS) as NomeDeEvento[]) assinar(nome);
    const intervalo = o.definirIntervalo ?? ((fn: () => void, ms: number) => setInterval(fn, ms));
    intervalo(() => loja.definir((e) => ({ ...e, minuto: e.minuto + 1 })), 60_000);
  };

  const sair = async () => {
    const conta = await chamar("conta_sair");
    definirConta(conta);
    loja.definir({ aba: "ditado", ajustes: null });
  };

  const salvarNotas = (lista: Nota[]) => {
    const base = loja.ler().notas;
    aceitarNotas(lista);
    return gravacaoDasNotas.enviar(lista, base);
  };
  let lendoNotas: Promise<void> | null = null;
  // A reading that fails shows the list as it is (empty), as a failed reading at start did.
  const lerNotas = () => (lendoNotas ??= RECARGAS.notas().then(() => void (loja.ler().notasLidas || loja.definir({ notasLidas: true }))));
  const guardarNotas = (guarda: ((lista: Nota[]) => boolean) | null) => {
    guardaDasNotas = guarda;
  };

  return {
    loja,
    casca,
    chamar,
    iniciar,
    salvarAgora,
    editarConfig,
    salvarAjustes,
    relerConfig,
    recarregarHistorico,
    limparHistorico,
    recarregar,
    definirConta,
    sair,
    salvarNotas,
    lerNotas,
    guardarNotas,
    medir,
    esquecerErro,
  };
}
