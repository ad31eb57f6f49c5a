// The Estilos tab: one card per writing style; a click makes it the active one, a custom style opens in an
// editor, and with automatic mode on each card shows and edits the applications that lead to it. Every
// change of the list sends the whole list (`salvar_estilos`); the tab reads the styles, the apps per style
// and the places seen when it opens and again after a synchronisation or a refused save.
//
// The active style and automatic mode come from the frame when it hands them in (`modo`, `modoAutomatico`,
// `salvarAgora`); otherwise the tab reads the settings itself and saves a mode change by reading the stored
// settings again right before writing them whole, so nothing changed natively in between is written back.
// Main thread.
import type { ComponentChildren, TargetedKeyboardEvent } from "preact";
import { useCallback, useEffect, useState } from "preact/hooks";
import { chamar, ouvir } from "../../../ponte";
import type { Config } from "../../../comandos.gerado";
import { CONFIG_PADRAO } from "../../../config_padrao";
import { AvisoDoSalvamento } from "../dicionario/AvisoDoSalvamento";
import { useSalvamento } from "../dicionario/salvamento";
import { APPS_DE_AMOSTRA, CONFIG_DE_AMOSTRA, ESTILOS_DE_AMOSTRA, LUGARES_DE_AMOSTRA } from "./amostras";
import { programasDoModo } from "./programas";
import {
  ESTILO_CRU,
  EXEMPLOS,
  FALA_DE_EXEMPLO,
  NOME_DO_ESTILO_NOVO,
  apagarEstilo,
  esquecerRegra,
  estiloNovo,
  lerAppsPorModo,
  lerEstilos,
  lerLugares,
  levarLugar,
  substituirEstilo,
  type AppDoModoDaPagina,
  type EstiloDaPagina,
  type LugarDaPagina,
} from "./regras";
import "../dicionario/comum.css";
import "./estilos.css";

export interface PropsDosEstilos {
  children?: ComponentChildren;
  modo?: string;
  modoAutomatico?: boolean;
  salvarAgora?: (mudancas: { modo: string }) => Promise<unknown> | void;
  // Told once the program kept a change of the styles or of their apps, so a copy elsewhere is read again.
  aoGuardar?: () => void;
}

const lerConfig = () => chamar("ler_config", import.meta.env.DEV ? CONFIG_DE_AMOSTRA : CONFIG_PADRAO);

// The settings the tab reads when the frame does not hand them in.
function useModoProprio(ativo: boolean) {
  const [config, definirConfig] = useState<{ modo: string; automatico: boolean } | null>(null);
  const reler = useCallback(
    () =>
      lerConfig().then((c: Config) =>
        definirConfig({ modo: typeof c.modo === "string" ? c.modo : "", automatico: c.modo_automatico === true }),
      ),
    [],
  );
  useEffect(() => {
    if (!ativo) return;
    reler().catch(() => {});
    const parar = [
      ouvir("vozelo:modo-trocado", () => void reler().catch(() => {})),
      ouvir("automatico-excecao", () => void reler().catch(() => {})),
      ouvir("sugere-automatico", () => void reler().catch(() => {})),
    ];
    return () => parar.forEach((p) => p());
  }, [ativo, reler]);
  const salvamento = useSalvamento<string>(async (modo) => {
    const guardada = await lerConfig();
    await chamar("salvar_config", null, { nova: { ...guardada, modo } });
  }, reler);
  const escolher = (modo: string) => {
    definirConfig((c) => (c ? { ...c, modo } : c));
    void salvamento.salvar(modo);
  };
  return { config, escolher, estado: salvamento.estado };
}

export function Estilos({ modo, modoAutomatico, salvarAgora, aoGuardar }: PropsDosEstilos = {}) {
  const doQuadro = modo !== undefined && salvarAgora !== undefined;
  const proprio = useModoProprio(!doQuadro);
  const modoAtivo = doQuadro ? modo : proprio.config?.modo;
  const automatico = doQuadro ? modoAutomatico === true : proprio.config?.automatico === true;
  const escolherModo = (m: string) => {
    if (m === modoAtivo) return;
    if (doQuadro) void Promise.resolve(salvarAgora({ modo: m })).catch(() => {});
    else proprio.escolher(m);
  };

  const [estilos, definirEstilos] = useState<EstiloDaPagina[] | null>(null);
  const [apps, definirApps] = useState<Record<string, AppDoModoDaPagina[]>>({});
  const [lugares, definirLugares] = useState<LugarDaPagina[]>([]);
  const [editando, definirEditando] = useState<EstiloDaPagina | null>(null);
  const [escolhendoApp, definirEscolhendoApp] = useState<string | null>(null);

  const lerLista = useCallback(
    () => chamar("ler_estilos", import.meta.env.DEV ? ESTILOS_DE_AMOSTRA : []).then((v) => definirEstilos(lerEstilos(v))),
    [],
  );
  const lerLugaresVistos = useCallback(
    () =>
      chamar("lugares_vistos", import.meta.env.DEV ? LUGARES_DE_AMOSTRA : []).then((v) => definirLugares(lerLugares(v))),
    [],
  );
  const lerApps = useCallback(
    () => chamar("apps_dos_modos", import.meta.env.DEV ? APPS_DE_AMOSTRA : {}).then((v) => definirApps(lerAppsPorModo(v))),
    [],
  );
  useEffect(() => {
    const tudo = () => {
      lerLista().catch(() => {});
      lerLugaresVistos().catch(() => {});
      lerApps().catch(() => {});
    };
    tudo();
    return ouvir("vozelo:sincronizou", tudo);
  }, [lerLista, lerLugaresVistos, lerApps]);

  const salvamento = useSalvamento<EstiloDaPagina[]>(
    (novos) => chamar("salvar_estilos", null, { novos }).then(() => aoGuardar?.()),
    lerLista,
  );
  const salvar = (novos: EstiloDaPagina[]) => {
    definirEstilos(novos);
    void salvamento.salvar(novos);
  };

  if (!estilos) return <section class="aba aba-estilos" data-aba="estilos" />;

  const novo = () => {
    chamar("novo_id_de_estilo", import.meta.env.DEV ? `estilo-novo-${Date.now()}` : "", { nome: NOME_DO_ESTILO_NOVO }).then((id) => {
      const e = estiloNovo(id);
      salvar([...estilos, e]);
      definirEditando(e);
    }, () => {});
  };

  // A program may stand under several keys: each leaves the mode, one after the other.
  const tirarApp = async (chaves: readonly string[]) => {
    let tirou = false;
    for (const chave of chaves) {
      try {
        definirApps(lerAppsPorModo(await chamar("app_fora_do_modo", {}, { chave })));
        tirou = true;
      } catch {
        break;
      }
    }
    if (!tirou) return;
    lerLugaresVistos().catch(() => {});
    aoGuardar?.();
  };

  const porApp = (estilo: EstiloDaPagina, lugar: LugarDaPagina) => {
    chamar("app_no_modo", {}, { chave: lugar.chave, modo: estilo.id }).then((v) => {
      definirApps(lerAppsPorModo(v));
      definirLugares((ls) => levarLugar(ls, lugar.chave, estilo.nome));
      definirEscolhendoApp(null);
      aoGuardar?.();
    }, () => {});
  };

  const estadoDoModo = doQuadro ? null : proprio.estado;

  return (
    <section class="aba aba-estilos" data-aba="estilos">
      <AvisoDoSalvamento estado={salvamento.estado} />
      {estadoDoModo && estadoDoModo.fase === "recusado" && <AvisoDoSalvamento estado={estadoDoModo} />}
      <div class="secao">
        <div class="secao-cabeca">
          <h2>Estilos</h2>
          <button type="button" class="botao primario" data-guia="estilos-novo" onClick={novo}>
            Novo estilo
          </button>
        </div>
        <p class="secao-nota">
          {automatico
            ? "O app está escolhendo o estilo sozinho, pelo programa onde você dita. O marcado aqui é o que vale quando ele não reconhece o lugar. Clicar em outro devolve a escolha pra você."
            : "Cada estilo diz pra IA como deixar o seu texto. Clica no que você quer usar agora."}
        </p>
        <div class="cartoes-de-estilo">
          {estilos.map((e) => (
            <CartaoDoEstilo
              key={e.id}
              estilo={e}
              ativo={e.id === modoAtivo}
              automatico={automatico}
              apps={apps[e.id] ?? []}
              lugares={lugares}
              edicao={editando?.id === e.id ? editando : null}
              escolhendoApp={escolhendoApp === e.id}
              escolher={() => escolherModo(e.id)}
              abrirEditor={() => definirEditando(editando?.id === e.id ? null : e)}
              editar={definirEditando}
              salvarEdicao={(copia) => {
                salvar(substituirEstilo(estilos, copia));
                definirEditando(null);
              }}
              apagar={() => {
                const r = apagarEstilo(estilos, e.id, modoAtivo ?? "");
                salvar(r.lista);
                if (r.novoModo) escolherModo(r.novoModo);
                definirEditando(null);
              }}
              esquecer={(i) => salvar(esquecerRegra(estilos, e.id, i))}
              tirarApp={tirarApp}
              abrirEscolha={() => definirEscolhendoApp(escolhendoApp === e.id ? null : e.id)}
              fecharEscolha={() => definirEscolhendoApp(null)}
              porApp={(l) => porApp(e, l)}
            />
          ))}
        </div>
      </div>
    </section>
  );
}

interface PropsDoCartao {
  estilo: EstiloDaPagina;
  ativo: boolean;
  automatico: boolean;
  apps: AppDoModoDaPagina[];
  lugares: LugarDaPagina[];
  edicao: EstiloDaPagina | null;
  escolhendoApp: boolean;
  escolher(): void;
  abrirEditor(): void;
  editar(copia: EstiloDaPagina): void;
  salvarEdicao(copia: EstiloDaPagina): void;
  apagar(): void;
  esquecer(indice: number): void;
  tirarApp(chaves: readonly string[]): void;
  abrirEscolha(): void;
  fecharEscolha(): void;
  porApp(lugar: LugarDaPagina): void;
}

// Keeps a press on a control inside a card from also choosing the card's style.
const sozinho = (fazer: () => void) => (e: Event) => {
  e.stopPropagation();
  fazer();
};

// An editor opens where it can be seen: a new style's card is added at the end of the list, often below the
// window. Stable, so it runs when the editor appears and not on every keystroke.
const mostrarAoAbrir = (el: HTMLDivElement | null) => el?.scrollIntoView?.({ block: "nearest" });

function CartaoDoEstilo(p: PropsDoCartao) {
  const { estilo: e, edicao } = p;
  const exemplo = EXEMPLOS[e.id];
  const mostraApps = p.automatico && e.id !== ESTILO_CRU;
  const aoTeclar = (ev: TargetedKeyboardEvent<HTMLDivElement>) => {
    if (ev.target !== ev.currentTarget) return;
    if (ev.key === "Enter" || ev.key === " ") {
      ev.preventDefault();
      p.escolher();
    }
  };
  const classes = ["cartao-estilo", p.ativo ? "ativo" : "", edicao ? "editando" : ""].filter(Boolean).join(" ");
  const comoBotao = edicao
    ? {}
    : { role: "button" as const, tabIndex: 0, "aria-pressed": p.ativo, onClick: p.escolher, onKeyDown: aoTeclar };

  return (
    <div class={classes} data-estilo={e.id} data-guia="cartao" {...comoBotao}>
      <div class="cartao-estilo-cabeca">
        <span class="marca-de-ativo" aria-hidden="true">
          {p.ativo ? "✓" : ""}
        </span>
        <strong class="nome-do-estilo">{e.nome}</strong>
        {!e.embutido && (
          <button type="button" class="botao-texto" onClick={sozinho(p.abrirEditor)}>
            {edicao ? "Fechar" : "Editar"}
          </button>
        )}
      </div>

      {mostraApps && (
        <div class="apps-do-estilo" data-guia="apps-do-cartao">
          {programasDoModo(p.apps).map((a) => (
            <span key={a.chaves[0]} class={a.embutido ? "chip app" : "chip app do-usuario"}>
              <span class="chip-texto">{a.nome}</span>
              <button
                type="button"
                class="chip-tirar"
                title={`Não usar o modo ${e.nome} no ${a.nome}`}
                aria-label={`Não usar o modo ${e.nome} no ${a.nome}`}
                onClick={sozinho(() => void p.tirarApp(a.chaves))}
              >
                ×
              </button>
            </span>
          ))}
          <button type="button" class="chip chip-botao" onClick={sozinho(p.abrirEscolha)}>
            App
          </button>
          {p.escolhendoApp && (
            <div class="escolha-de-app" onClick={(ev) => ev.stopPropagation()}>
              <p class="escolha-titulo">Usar {e.nome} em:</p>
              {p.lugares.length ? (
                <div class="chips">
                  {p.lugares.map((l) => (
                    <button
                      type="button"
                      key={l.chave}
                      class="chip chip-botao"
                      title={l.modo_hoje ? `Hoje ele usa ${l.modo_hoje}` : undefined}
                      onClick={sozinho(() => p.porApp(l))}
                    >
                      {l.nome}
                      {l.modo_hoje && <span class="modo-hoje">{l.modo_hoje}</span>}
                    </button>
                  ))}
                </div>
              ) : (
                <p class="escolha-vazia">Dite em outro programa e ele aparece aqui pra você escolher.</p>
              )}
              <button type="button" class="chip chip-botao" onClick={sozinho(p.fecharEscolha)}>
                Fechar
              </button>
            </div>
          )}
        </div>
      )}

      {!p.automatico && !edicao && e.quando && <p class="quando">{e.quando}</p>}

      {!edicao && !exemplo && (
        <p class="instrucao">{e.instrucao || "Sem limpeza: o texto sai do jeito que saiu da sua boca."}</p>
      )}

      {!edicao && e.aprendidos.length > 0 && (
        <div class="aprendidos" data-guia="regras-do-cartao">
          <span class="aprendidos-titulo">O que aprendi com você</span>
          <ul>
            {e.aprendidos.map((r, i) => (
              <li key={`${i}-${r}`}>
                <span class="regra">{r}</span>
                <button
                  type="button"
                  class="botao-tirar"
                  title="Esquecer esta regra"
                  aria-label="Esquecer esta regra"
                  onClick={sozinho(() => p.esquecer(i))}
                >
                  ×
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}

      {!edicao && exemplo && (
        <div class="exemplo">
          <div class="exemplo-lado">
            <span class="exemplo-rotulo">Você fala</span>
            <p class="fala">{FALA_DE_EXEMPLO}</p>
          </div>
          <span class="exemplo-seta" aria-hidden="true">
            →
          </span>
          <div class="exemplo-lado">
            <span class="exemplo-rotulo">Sai assim</span>
            <div class="saida">
              {exemplo.map((linha) => (
                <p key={linha}>{linha}</p>
              ))}
            </div>
          </div>
        </div>
      )}

      {edicao && (
        <div class="editor-de-estilo" ref={mostrarAoAbrir}>
          <input
            class="campo-da-aba"
            value={edicao.nome}
            placeholder="Nome do estilo"
            onInput={(ev) => p.editar({ ...edicao, nome: ev.currentTarget.value })}
          />
          <input
            class="campo-da-aba"
            value={edicao.quando}
            placeholder="Quando usar (aparece embaixo do nome)"
            onInput={(ev) => p.editar({ ...edicao, quando: ev.currentTarget.value })}
          />
          <textarea
            class="campo-da-aba"
            rows={5}
            value={edicao.instrucao}
            placeholder="Fala com a IA como você falaria com um redator. Tipo: mensagem de WhatsApp, tom falado e curto, sem saudação formal."
            onInput={(ev) => p.editar({ ...edicao, instrucao: ev.currentTarget.value })}
          />
          <div class="acoes">
            <button type="button" class="botao primario" onClick={() => p.salvarEdicao(edicao)}>
              Salvar estilo
            </button>
            {!e.embutido && (
              <button type="button" class="botao perigo" onClick={p.apagar}>
                Apagar
              </button>
            )}
          </div>
        </div>
      )}
    </div>
  );
}
