// The Rascunho tab: the notes list (search, pin, delete at once; only the rows in view are drawn,
// ListaDeNotas.tsx) beside the editor (title, toolbar, body saved 600 ms after typing stops or when the
// editor loses the focus, AI rewrites with undo, copy). The notes are the frame's shared list, the same the
// floating notepad edits; every change saves the whole list.
// A body saved in the notepad reaches the open editor, except while typing here waits to be saved: that
// typing is then saved at once over the list it was typed on and the arriving list dropped, and the
// program's joined list comes back (editor/gravacao.ts).
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { useDonoDasTeclas } from "../../../editor/donoDasTeclas";
import { Editor } from "../../../editor/Editor";
import { mudaOCorpo } from "../../../editor/gravacao";
import { agoraIso, novaNota, ordenarNotas, textoPlano, tituloDaNota } from "../../../editor/notas";
import { useLoja } from "../../../loja";
import type { Nota } from "../../../comandos.gerado";
import { usePainel } from "../../contexto";
import type { LojaDoPainel } from "../../estado";
import { plural } from "../../formatos";
import { Icone } from "../../Icone";
import { Teclas } from "../../Teclas";
import { ListaDeNotas } from "./ListaDeNotas";
import { contarPalavras, filtrarNotas, htmlDaReescrita, REESCRITAS, TITULO_NA_LISTA } from "./logica";

const ESPERA_DO_CORPO_MS = 600;
const AVISO_MS = 1400;
const PLACEHOLDER = "Fale à vontade, ou digite. Segure o atalho e o texto cai aqui.";
const ERRO_DA_REESCRITA = "Não consegui transformar agora. Tenta de novo em instantes.";
const notaMudou = (n: Nota) => `A nota "${tituloDaNota(n, TITULO_NA_LISTA)}" mudou enquanto eu transformava, então deixei como estava.`;

export function Rascunho({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const notas = useLoja(loja, (e) => e.notas);
  const lidas = useLoja(loja, (e) => e.notasLidas);
  const atalho = useLoja(loja, (e) => e.config?.atalho ?? "");
  const minuto = useLoja(loja, (e) => e.minuto);
  const ordenadas = useMemo(() => ordenarNotas(notas), [notas]);
  const [selecionada, definirSelecionada] = useState<string | null>(() => ordenadas[0]?.id ?? null);
  const [busca, definirBusca] = useState("");
  const [salvo, definirSalvo] = useState(false);
  const [naoSalvou, definirNaoSalvou] = useState(false);
  const [copiado, definirCopiado] = useState(false);
  const [menu, definirMenu] = useState(false);
  const [reescrevendo, definirReescrevendo] = useState<string | null>(null);
  const [desfazer, definirDesfazer] = useState<string | null>(null);
  const [erro, definirErro] = useState<string | null>(null);
  const [palavras, definirPalavras] = useState(0);
  const editavel = useRef<HTMLDivElement | null>(null);
  const raiz = useRef<HTMLElement | null>(null);
  useDonoDasTeclas(raiz);
  const pendente = useRef<{ id: string; timer: ReturnType<typeof setTimeout> } | null>(null);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const depois = (fn: () => void, ms: number) => timers.current.push(setTimeout(fn, ms));
  useEffect(() => () => timers.current.forEach(clearTimeout), []);
  useEffect(() => void painel.lerNotas(), []);

  const atual = notas.find((n) => n.id === selecionada) ?? null;
  // The note on screen now, for an answer that arrives after the user moved on.
  const naTela = useRef(selecionada);
  naTela.current = selecionada;

  // A selected note that left the list gives way to the first one.
  useEffect(() => {
    if (selecionada !== null && notas.some((n) => n.id === selecionada)) return;
    definirSelecionada(ordenadas[0]?.id ?? null);
  }, [ordenadas, selecionada]);

  // A body from the list (another note, or one saved in the notepad); typing here counts as it goes.
  useEffect(() => {
    definirPalavras(contarPalavras(textoPlano(atual?.corpo ?? "")));
  }, [atual?.id, atual?.corpo]);

  // "Salvo" shows only once the program stored the list; a refusal keeps the text on the page and says so
  // until a later save goes through.
  const ultimaGravacao = useRef(0);
  const salvarLista = (lista: Nota[], avisar = false) => {
    const vez = ++ultimaGravacao.current;
    void painel.salvarNotas(lista).then((ok) => {
      if (vez !== ultimaGravacao.current) return;
      definirNaoSalvou(!ok);
      if (ok && avisar) {
        definirSalvo(true);
        depois(() => definirSalvo(false), AVISO_MS);
      }
    });
  };
  const mudarNota = (id: string, mudanca: Partial<Nota>, avisar = false) =>
    salvarLista(loja.ler().notas.map((n) => (n.id === id ? { ...n, ...mudanca } : n)), avisar);

  const gravarCorpo = () => {
    const p = pendente.current;
    if (!p) return;
    clearTimeout(p.timer);
    pendente.current = null;
    if (!loja.ler().notas.some((n) => n.id === p.id) || !editavel.current) return;
    mudarNota(p.id, { corpo: editavel.current.innerHTML, atualizada_em: agoraIso() }, true);
  };
  useEffect(() => () => gravarCorpo(), []);
  useEffect(() => {
    painel.guardarNotas((lista) => {
      const p = pendente.current;
      if (!p || !mudaOCorpo(loja.ler().notas, lista, p.id)) return false;
      gravarCorpo();
      return true;
    });
    return () => painel.guardarNotas(null);
  }, []);

  const selecionar = (id: string) => {
    gravarCorpo();
    naTela.current = id;
    definirSelecionada(id);
    definirMenu(false);
    definirDesfazer(null);
    definirErro(null);
  };

  const criar = () => {
    gravarCorpo();
    const nota = novaNota(agoraIso());
    salvarLista([nota, ...loja.ler().notas]);
    definirBusca("");
    selecionar(nota.id);
    depois(() => editavel.current?.focus(), 60);
  };

  const aoMudarCorpo = (html: string) => {
    if (!atual) return;
    definirPalavras(contarPalavras(textoPlano(html)));
    if (pendente.current) clearTimeout(pendente.current.timer);
    pendente.current = { id: atual.id, timer: setTimeout(gravarCorpo, ESPERA_DO_CORPO_MS) };
  };

  // Into the editor only while `id` is the note on screen; into the list in every case.
  // The editor takes the new body from the list.
  const porNaNota = (id: string, html: string) => {
    if (naTela.current === id && editavel.current) {
      if (pendente.current) clearTimeout(pendente.current.timer);
      pendente.current = null;
      definirPalavras(contarPalavras(textoPlano(html)));
    }
    mudarNota(id, { corpo: html, atualizada_em: agoraIso() });
  };

  // The answer belongs to the note the rewrite started on, whichever note is on screen when it arrives; a
  // note whose text changed meanwhile is left as it is, and the user is told.
  const reescrever = async (tipo: string) => {
    definirMenu(false);
    definirErro(null);
    const el = editavel.current;
    if (!atual || !el) return;
    const id = atual.id;
    const antes = el.innerHTML;
    const texto = textoPlano(antes);
    if (!texto || reescrevendo) return;
    definirReescrevendo(tipo);
    try {
      const resposta = await painel.chamar("transformar_texto", { texto, tipo });
      const aberta = naTela.current === id && editavel.current !== null;
      const nota = loja.ler().notas.find((n) => n.id === id);
      if (!nota) return;
      if (textoPlano(aberta ? editavel.current!.innerHTML : nota.corpo) !== texto) {
        definirErro(notaMudou(nota));
        return;
      }
      porNaNota(id, htmlDaReescrita(resposta));
      if (aberta) definirDesfazer(antes);
    } catch {
      definirErro(ERRO_DA_REESCRITA);
    } finally {
      definirReescrevendo(null);
    }
  };

  const copiar = () => {
    const t = textoPlano(editavel.current?.innerHTML ?? atual?.corpo ?? "");
    if (!t) return;
    painel.chamar("copiar", { t }).then(() => {
      definirCopiado(true);
      depois(() => definirCopiado(false), AVISO_MS);
    }, () => {});
  };

  const lista = useMemo(() => filtrarNotas(ordenadas, busca), [ordenadas, busca]);
  // The ages move on with the minute and with each list.
  const agora = useMemo(() => new Date(), [minuto, notas]);
  // The list's actions as functions that stay the same from render to render.
  const acoes = useRef({ selecionar, mudarNota, salvarLista });
  acoes.current = { selecionar, mudarNota, salvarLista };
  const [daLista] = useState(() => ({
    aoSelecionar: (id: string) => acoes.current.selecionar(id),
    aoFixar: (n: Nota) => acoes.current.mudarNota(n.id, { fixada: !n.fixada }),
    aoApagar: (n: Nota) => acoes.current.salvarLista(loja.ler().notas.filter((x) => x.id !== n.id)),
  }));
  // The same element while nothing it shows changed: typing in the editor leaves the list as it is.
  const listaDesenhada = useMemo(
    () => <ListaDeNotas lista={lista} selecionada={selecionada} busca={busca} agora={agora} {...daLista} />,
    [lista, selecionada, busca, agora],
  );
  return (
    <section class="aba" data-aba="rascunho" ref={raiz}>
      <div class="rascunho">
        <aside class="lista-de-notas" data-guia="notas">
          <div class="lista-topo">
            <h2>Notas</h2>
            <button type="button" class="botao-icone" title="Abrir num post-it flutuante" data-guia="bloquinho"
              onClick={() => painel.chamar("notepad_abrir").catch(() => {})}><Icone nome="post" /></button>
            <button type="button" class="botao-icone" title="Nova nota" disabled={!lidas} onClick={criar}>+</button>
          </div>
          <input type="search" class="busca" placeholder="Buscar nas notas…" spellcheck={false} value={busca}
            onInput={(e) => definirBusca((e.currentTarget as HTMLInputElement).value)} />
          {!lidas ? null : lista.length === 0 ? (
            <p class="vazio">{busca.trim() ? "Nada com esse termo." : "Nenhuma nota ainda. Crie a primeira."}</p>
          ) : (
            listaDesenhada
          )}
        </aside>
        {atual ? (
          <div class="editor-da-nota" data-guia="editor">
            <input class="titulo-da-nota" type="text" placeholder="Título da nota" spellcheck={false} value={atual.titulo} data-nota={atual.id}
              onInput={(e) => mudarNota(atual.id, { titulo: (e.currentTarget as HTMLInputElement).value, atualizada_em: agoraIso() })} />
            <Editor chave={atual.id} corpo={atual.corpo} aoMudar={aoMudarCorpo} aoSair={gravarCorpo} refEditavel={editavel} placeholder={PLACEHOLDER}
              aoAbrirLink={(url) => painel.chamar("abrir_url", { url }).catch(() => {})} />
            {desfazer !== null && (
              <div class="faixa-da-reescrita">
                Transformado.
                <button type="button" class="link" onClick={() => { porNaNota(atual.id, desfazer); definirDesfazer(null); }}>Desfazer</button>
              </div>
            )}
            {erro && <p class="erro">{erro}</p>}
            <footer class="rodape-da-nota">
              <div class="rodape-esquerda">
                {salvo && <span class="salvo">Salvo</span>}
                {naoSalvou && <span class="erro" role="alert">Não salvou. O texto continua aqui.</span>}
                <span>{palavras ? plural(palavras, "palavra", "palavras") : "vazia"}</span>
                <span class="dica">Clique aqui e segure <Teclas combo={atalho} />.</span>
              </div>
              <div class="rodape-direita">
                <div class="com-menu" data-guia="reescrever">
                  <button type="button" class="botao" disabled={!palavras || reescrevendo !== null} onClick={() => definirMenu(true)}>
                    {reescrevendo ? "Transformando…" : "Transformar"}
                  </button>
                  {menu && (
                    <>
                      <div class="veu" onClick={() => definirMenu(false)} />
                      <div class="menu-de-reescrita" role="menu">
                        {REESCRITAS.map((r) => (
                          <button type="button" role="menuitem" key={r.tipo} onClick={() => void reescrever(r.tipo)}>
                            <b>{r.rotulo}</b>
                            <small>{r.descricao}</small>
                          </button>
                        ))}
                      </div>
                    </>
                  )}
                </div>
                <button type="button" class="botao" disabled={!palavras} onClick={copiar}>{copiado ? "Copiado" : "Copiar"}</button>
              </div>
            </footer>
          </div>
        ) : !lidas ? null : (
          <div class="sem-nota">
            <p>Escolha uma nota, ou crie uma nova.</p>
            <button type="button" class="botao primario" onClick={criar}>Nova nota</button>
          </div>
        )}
      </div>
    </section>
  );
}
