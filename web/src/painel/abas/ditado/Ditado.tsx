// The Ditado tab: today's strip, the live stage, the searchable history (copy again, correct, recover a
// kept recording) and the side column of figures. Every text of the history is shown as text.
import { useEffect, useRef, useState } from "preact/hooks";
import { useLoja } from "../../../loja";
import type { Item } from "../../../comandos.gerado";
import { usePainel } from "../../contexto";
import { comoFrase } from "../../../frase";
import { textoDoErro } from "../../controle";
import type { LojaDoPainel } from "../../estado";
import { conforme, dataComMes, duracao, horaMinuto, numeroCurto, saudacao, segundosComPonto } from "../../formatos";
import { PERFIL_SOCIAL } from "../../enderecos";
import { Icone } from "../../Icone";
import { Marca } from "../../Marca";
import { Onda } from "../../Onda";
import { Teclas } from "../../Teclas";
import { gruposDoHistorico, numerosDeHoje } from "./logica";

const COPIADO_MS = 1400;

const ROTULOS_DO_ESTADO = {
  ocioso: "Pronto",
  gravando: "Ouvindo você",
  transcrevendo: "Transcrevendo",
  colando: "Colando",
  erro: "Deu ruim",
} as const;

function Dia({ loja }: { loja: LojaDoPainel }) {
  const estatisticas = useLoja(loja, (e) => e.estatisticas);
  useLoja(loja, (e) => e.minuto);
  const agora = new Date();
  const hoje = numerosDeHoje(estatisticas);
  return (
    <section class="faixa-do-dia">
      <div>
        <div class="saudacao">{saudacao(agora)}</div>
        <div class="data-de-hoje">{dataComMes(agora)}</div>
      </div>
      {hoje && (
        <div class="numeros-de-hoje">
          <div><b>{hoje.ditados}</b><span>{conforme(hoje.ditados, "ditado hoje", "ditados hoje")}</span></div>
          <div><b>{numeroCurto(hoje.palavras)}</b><span>{conforme(hoje.palavras, "palavra hoje", "palavras hoje")}</span></div>
          <div><b>{duracao(hoje.poupadoS)}</b><span>poupado hoje</span></div>
        </div>
      )}
    </section>
  );
}

function Palco({ loja }: { loja: LojaDoPainel }) {
  const estado = useLoja(loja, (e) => e.estado);
  const nivel = useLoja(loja, (e) => e.nivel);
  const ondas = useLoja(loja, (e) => e.ondas);
  const texto = useLoja(loja, (e) => e.ultimoTexto);
  const erro = useLoja(loja, (e) => e.ultimoErro);
  const ms = useLoja(loja, (e) => e.ultimoMs);
  // A text nothing could take was never pasted: it has no time to paste.
  const colado = useLoja(loja, (e) => e.ditadoConcluido.colado);
  const atalho = useLoja(loja, (e) => e.config?.atalho ?? "");
  const gravando = estado === "gravando";
  return (
    <section class={`palco estado-${estado}`} data-guia="palco">
      <div class="palco-marcador">
        {gravando && (
          <span class="halo" style={{ transform: `scale(${1 + nivel * 0.5})`, opacity: 0.2 + nivel * 0.55 }} />
        )}
        <span class="bolinha" />
      </div>
      <div class="palco-corpo">
        <div class="palco-rotulo">{ROTULOS_DO_ESTADO[estado] ?? "Pronto"}</div>
        {gravando || estado === "transcrevendo" ? (
          <Onda niveis={ondas} altura={26} esperando={estado === "transcrevendo"} />
        ) : (
          <p class="dica">
            Segure <Teclas combo={atalho} /> e fale, ou toque duas vezes pra travar.
          </p>
        )}
        {erro ? (
          <p class="erro">{erro}</p>
        ) : (
          texto && (
            <p class="ultimo-texto">
              {texto}
              {ms !== null && colado && <span class="tempo"> {segundosComPonto(ms)}s do soltar até colar</span>}
            </p>
          )
        )}
      </div>
    </section>
  );
}

interface Edicao {
  indice: number;
  texto: string;
}

function Linha({
  indice,
  item,
  loja,
  edicao,
  definirEdicao,
  copiado,
  aoCopiar,
}: {
  indice: number;
  item: Item;
  loja: LojaDoPainel;
  edicao: Edicao | null;
  definirEdicao(e: Edicao | null): void;
  copiado: boolean;
  aoCopiar(indice: number, texto: string): void;
}) {
  const painel = usePainel();
  const [ocupado, definirOcupado] = useState(false);
  const [erro, definirErro] = useState("");
  const area = useRef<HTMLTextAreaElement>(null);
  const editando = edicao?.indice === indice;
  useEffect(() => {
    if (editando) area.current?.focus();
  }, [editando]);
  const hora = <span class="hora">{horaMinuto(new Date(item.em * 1000))}</span>;

  if (item.pendente) {
    const id = item.pendente;
    const recuperar = async () => {
      definirOcupado(true);
      definirErro("");
      try {
        const texto = await painel.chamar("recupera_pendente", { id });
        await painel.recarregarHistorico();
        if (texto) {
          // The stage shows the recovered text alone: a recovery has no release-to-paste time, and the one
          // shown was the previous dictation's.
          loja.definir({ ultimoTexto: texto, ultimoMs: null });
          painel.esquecerErro();
          painel.chamar("copiar", { t: texto }).catch(() => {});
        }
      } catch (e) {
        definirErro(textoDoErro(e));
      } finally {
        definirOcupado(false);
      }
    };
    return (
      <li class="linha pendente">
        {hora}
        <div class="linha-corpo">
          <s class="nao-transcrito" title={item.falha ? comoFrase(item.falha) : undefined}>Este ditado não foi transcrito</s>
          {erro && <p class="erro">{erro}</p>}
        </div>
        <button type="button" class="botao" disabled={ocupado} onClick={recuperar}>
          {ocupado ? "Recuperando…" : "Recuperar transcrição"}
        </button>
      </li>
    );
  }

  if (editando) {
    const salvar = async () => {
      const depois = edicao.texto.trim();
      const antes = item.texto;
      if (!depois || depois === antes) {
        definirEdicao(null);
        return;
      }
      definirOcupado(true);
      try {
        const ok = await painel.chamar("corrigir_ditado", { indice, antes, depois });
        definirEdicao(null);
        if (!ok) return;
        loja.definir((e) => ({
          ...e,
          historico: e.historico.map((h, i) => (i === indice && h.texto === antes ? { ...h, texto: depois } : h)),
        }));
        const modo = loja.ler().config?.modo ?? "prompt";
        painel.chamar("o_que_aprendi", { antes, depois }).then(
          (regra) => {
            if (typeof regra === "string" && regra) loja.definir({ propostaDeRegra: { regra, modo } });
          },
          () => {},
        );
      } catch (e) {
        definirErro(textoDoErro(e));
      } finally {
        definirOcupado(false);
      }
    };
    return (
      <li class="linha editando">
        {hora}
        <div class="linha-corpo">
          <textarea
            ref={area}
            class="correcao"
            value={edicao.texto}
            onInput={(e) => definirEdicao({ indice, texto: (e.currentTarget as HTMLTextAreaElement).value })}
            onKeyDown={(e) => {
              if (e.key === "Escape") {
                e.preventDefault();
                definirEdicao(null);
              } else if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
                e.preventDefault();
                void salvar();
              }
            }}
          />
          {erro && <p class="erro">{erro}</p>}
          <div class="acoes-da-correcao">
            <button type="button" class="botao primario" disabled={ocupado} onClick={salvar}>
              {ocupado ? "Salvando…" : "Salvar correção"}
            </button>
            <button type="button" class="botao" onClick={() => definirEdicao(null)}>Cancelar</button>
            <span class="dica">Ctrl+Enter salva, Esc cancela</span>
          </div>
        </div>
      </li>
    );
  }

  const texto = (
    <button
      type="button"
      class="texto-do-ditado"
      data-guia="texto-do-historico"
      title="Clique pra corrigir. O app aprende com o que você muda."
      onClick={() => {
        definirErro("");
        definirEdicao({ indice, texto: item.texto });
      }}
    >
      {item.texto}
    </button>
  );
  return (
    <li class={item.colado === false ? "linha nao-colada" : "linha"}>
      {hora}
      {item.colado === false ? (
        // No program could take the text when it was ready: the user's own clipboard is back by now, so the
        // way to use it is the copy button.
        <div class="linha-corpo">
          {texto}
          <p class="nao-colado" title="Nenhum programa podia receber o texto quando ele ficou pronto. Copie de novo pra colar onde quiser.">
            Não colado: nada estava em foco
          </p>
        </div>
      ) : (
        texto
      )}
      {item.colado !== false && <span class="tempo">{segundosComPonto(item.ms)}s</span>}
      <button type="button" class="botao-icone" title="Copiar de novo" onClick={() => aoCopiar(indice, item.texto)}>
        {copiado ? "Copiado" : <Icone nome="copiar" />}
      </button>
    </li>
  );
}

function Historico({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const historico = useLoja(loja, (e) => e.historico);
  const atalho = useLoja(loja, (e) => e.config?.atalho ?? "");
  const [busca, definirBusca] = useState("");
  const [edicao, definirEdicao] = useState<Edicao | null>(null);
  const [copiado, definirCopiado] = useState<number | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const copiar = (indice: number, t: string) => {
    painel.chamar("copiar", { t }).then(
      () => {
        definirCopiado(indice);
        if (timer.current) clearTimeout(timer.current);
        timer.current = setTimeout(() => definirCopiado(null), COPIADO_MS);
      },
      () => {},
    );
  };
  const grupos = gruposDoHistorico(historico, busca, new Date());
  return (
    <section class="historico" data-guia="historico">
      <div class="historico-topo">
        <h2>Ditados recentes</h2>
        <input
          type="search"
          class="busca"
          placeholder="Buscar no que você ditou"
          value={busca}
          onInput={(e) => definirBusca((e.currentTarget as HTMLInputElement).value)}
        />
      </div>
      {historico.length === 0 ? (
        <div class="vazio">
          <b>Nada ditado ainda</b>
          <p>
            Segure <Teclas combo={atalho} /> em qualquer app, fale uma frase e ela aparece aqui.
          </p>
        </div>
      ) : grupos.length === 0 ? (
        <div class="vazio">
          <b>Nada com esse termo</b>
          <p>Tente outra palavra, ou limpe a busca.</p>
        </div>
      ) : (
        grupos.map((g, k) => (
          <div class="grupo-do-dia" key={`${g.rotulo ?? ""}-${k}`}>
            {g.rotulo && <h3>{g.rotulo}</h3>}
            <ul>
              {g.linhas.map((l) => (
                <Linha
                  key={l.indice}
                  indice={l.indice}
                  item={l.item}
                  loja={loja}
                  edicao={edicao}
                  definirEdicao={definirEdicao}
                  copiado={copiado === l.indice}
                  aoCopiar={copiar}
                />
              ))}
            </ul>
          </div>
        ))
      )}
    </section>
  );
}

function Numeros({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const e = useLoja(loja, (s) => s.estatisticas);
  const assinatura = (
    <button
      type="button"
      class="assinatura"
      title="Siga o Vozelo no Instagram"
      onClick={() => painel.chamar("abrir_url", { url: PERFIL_SOCIAL }).catch(() => {})}
    >
      <Marca tamanho={18} /> Feito por <b>Vozelo</b>
    </button>
  );
  if (!e || !(e.ditados >= 1)) {
    return (
      <aside class="numeros" data-guia="numeros">
        <div class="vazio">
          <b>Seus números aparecem aqui</b>
          <p>Depois do primeiro ditado: palavras, velocidade e tempo poupado.</p>
        </div>
        {assinatura}
      </aside>
    );
  }
  const dias = e.dias_seguidos;
  return (
    <aside class="numeros" data-guia="numeros">
      <div class="numero"><b>{numeroCurto(e.palavras)}</b><span>{conforme(e.palavras, "palavra ditada", "palavras ditadas")}</span></div>
      <div class="numero"><b>{Math.round(e.palavras_por_minuto)}</b><span>{conforme(Math.round(e.palavras_por_minuto), "palavra por minuto", "palavras por minuto")}</span></div>
      <div class="numero"><b>{dias}</b><span>{conforme(dias, "dia seguido", "dias seguidos")}</span></div>
      <div class="numero destaque">
        <span>Tempo poupado</span>
        <b>{duracao(e.segundos_economizados)}</b>
        <small>contra {e.ppm_teclado} palavras por minuto no teclado</small>
      </div>
      {assinatura}
    </aside>
  );
}

export function Ditado({ loja }: { loja: LojaDoPainel }) {
  return (
    <section class="aba" data-aba="ditado">
      <Dia loja={loja} />
      <div class="ditado-colunas">
        <div class="ditado-principal">
          <Palco loja={loja} />
          <Historico loja={loja} />
        </div>
        <Numeros loja={loja} />
      </div>
    </section>
  );
}
