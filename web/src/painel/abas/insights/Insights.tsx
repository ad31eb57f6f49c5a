// The Insights tab: the usage statistics told as progress (time saved against typing, milestones, the last
// 30 days, the hours of the day) and a card to post. Everything is derived on the page from
// `ler_estatisticas`; the frame may hand the statistics in (`estatisticas`), otherwise the tab reads them
// itself and again after each finished dictation and each synchronisation. Main thread.
import type { ComponentChildren } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { chamar, ouvir, shell } from "../../../ponte";
import { FACILIDADES, type EstatisticasLidas } from "../../../comandos.gerado";
import { ESTATISTICAS_DE_AMOSTRA } from "./amostras";
import {
  alturas,
  cartaoDaPagina,
  figuraDoCartao,
  horaDePico,
  lerNumeros,
  linhaDoMarco,
  periodos,
  progresso,
  type Numeros,
} from "./calculos";
import { agrupado, dataDoDia, duracao, horaComDoisDigitos, numeroCurto, plural, umaDecimal } from "./formatos";
import { desenharCartao } from "./cartao";
import { PERFIL_SOCIAL, SITE_DO_PRODUTO } from "./enderecos";
import { useModal } from "../../modais";
import "./insights.css";

const PRODUTO = "Vozelo";
// How long "Imagem salva!" and "Copiada!" stay on their buttons.
const MS_DO_AVISO = 2600;
const DIAS_DO_GRAFICO = 30;
// The native save dialog's question: the user picks where the card goes.
const DIALOGO_DE_SALVAR = {
  titulo: "Salvar imagem",
  nome: "vozelo.png",
  filtros: [{ nome: "Imagem PNG", extensoes: ["png"] }],
};

export interface PropsDoInsights {
  children?: ComponentChildren;
  // The frame's copy of the statistics; without it the tab keeps its own.
  estatisticas?: EstatisticasLidas | null;
}

function useEstatisticas(doQuadro: EstatisticasLidas | null | undefined): Numeros | null | undefined {
  const [proprias, definir] = useState<Numeros | null | undefined>(undefined);
  const usaAsDoQuadro = doQuadro !== undefined;
  useEffect(() => {
    if (usaAsDoQuadro) return;
    let vivo = true;
    const ler = () =>
      chamar("ler_estatisticas", (import.meta.env.DEV ? ESTATISTICAS_DE_AMOSTRA : {}) as EstatisticasLidas).then(
        (v) => vivo && definir(lerNumeros(v)),
        () => vivo && definir((atual) => atual ?? null),
      );
    ler();
    const parar = [
      ouvir("vozelo:estado", (dados) => {
        const ms = (dados as { ms?: unknown } | null)?.ms;
        if (ms !== null && ms !== undefined) ler();
      }),
      ouvir("vozelo:sincronizou", () => ler()),
    ];
    return () => {
      vivo = false;
      parar.forEach((p) => p());
    };
  }, [usaAsDoQuadro]);
  return usaAsDoQuadro ? (doQuadro ? lerNumeros(doQuadro) : null) : proprias;
}

export function Insights({ estatisticas }: PropsDoInsights = {}) {
  const numeros = useEstatisticas(estatisticas);
  if (numeros === undefined) return <section class="aba aba-insights" data-aba="insights" />;
  if (!numeros || numeros.ditados === 0)
    return (
      <section class="aba aba-insights" data-aba="insights">
        <div class="insights-vazio">
          <h2>Ainda não tem número aqui</h2>
          <p>Dita algumas vezes e isto aqui enche: seus dias, seus horários e quanto tempo você deixou de digitar.</p>
        </div>
      </section>
    );
  return <InsightsComNumeros n={numeros} />;
}

function InsightsComNumeros({ n }: { n: Numeros }) {
  const s = n.segundos_economizados;
  const ppm = n.ppm_teclado;
  const p = progresso(s);
  const linha = linhaDoMarco(s, p);
  const per = periodos(n);
  const [compartilhando, definirCompartilhando] = useState(false);

  const melhorDia = Math.max(1, ...per.ultimos30.map((d) => d.palavras));
  const alturasDosDias = alturas(per.ultimos30.map((d) => d.palavras));
  const pico = horaDePico(n.horas);
  const alturasDasHoras = alturas(n.horas);
  const ppmFalando = Math.round(n.palavras_por_minuto);
  const naPagina = cartaoDaPagina(n, per.horasNoTeclado30, SITE_DO_PRODUTO);

  return (
    <section class="aba aba-insights" data-aba="insights">
      <div class="insights-marco" data-guia="insights-marco">
        <p class="marco-rotulo">{linha.rotulo}</p>
        <h2 class="marco-manchete">{linha.manchete}</h2>
        <p class="marco-proximo">{linha.proximo}</p>
        <div class="barra-de-progresso" role="progressbar" aria-valuenow={Math.round(p.fracao * 100)}>
          <div class="preenchido" style={{ width: `${p.fracao * 100}%` }} />
        </div>
      </div>

      <div class="insights-cartoes">
        <div class="cartao-numero destaque">
          <span class="rotulo">Tempo poupado</span>
          <strong>{duracao(s)}</strong>
          <span class="nota">contra {ppm} palavras por minuto no teclado</span>
        </div>
        <div class="cartao-numero">
          <span class="rotulo">Palavras ditadas</span>
          <strong>{numeroCurto(n.palavras)}</strong>
          <span class="nota">{numeroCurto(per.palavras30)} nos últimos 30 dias</span>
        </div>
        <div class="cartao-numero">
          <span class="rotulo">Palavras por minuto</span>
          <strong>{ppmFalando}</strong>
          <span class="nota">falando. {umaDecimal(ppm > 0 ? n.palavras_por_minuto / ppm : 0)}x o teclado</span>
        </div>
        <div class="cartao-numero">
          <span class="rotulo">Espera por ditado</span>
          <strong>{(n.media_ms / 1000).toFixed(1)}s</strong>
          <span class="nota">{plural(n.ditados, "ditado", "ditados")} no total</span>
        </div>
      </div>

      <div class="secao" data-guia="insights-dias">
        <div class="secao-cabeca">
          <h2>Últimos 30 dias</h2>
        </div>
        <p class="secao-nota">Palavras ditadas por dia.</p>
        <div class="grafico grafico-dias">
          {/* Thirty places whatever the history holds: a first day is one day among thirty, at the right. */}
          {Array.from({ length: Math.max(0, DIAS_DO_GRAFICO - per.ultimos30.length) }, (_, i) => (
            <div key={`vazia-${i}`} class="coluna vazia" aria-hidden="true" />
          ))}
          {per.ultimos30.map((d, i) => (
            <div
              key={d.dia}
              class="coluna"
              title={`${dataDoDia(d.dia)}: ${plural(d.palavras, "palavra", "palavras")} em ${plural(d.ditados, "ditado", "ditados")}`}
            >
              <div class="barra" style={{ height: `${alturasDosDias[i]}%` }} />
            </div>
          ))}
        </div>
        <div class="legenda">
          <span>{per.ultimos30.length ? dataDoDia(per.ultimos30[0]!.dia) : ""}</span>
          <span>{plural(melhorDia, "palavra", "palavras", agrupado(melhorDia))} no melhor dia</span>
          <span>hoje</span>
        </div>
      </div>

      <div class="secao" data-guia="insights-horas">
        <div class="secao-cabeca">
          <h2>A que horas você escreve</h2>
        </div>
        <p class="secao-nota">
          {pico === null
            ? "Ditados por hora do dia, desde sempre."
            : `Seu pico é às ${horaComDoisDigitos(pico)}h. Ditados por hora do dia, desde sempre.`}
        </p>
        <div class="grafico grafico-horas">
          {n.horas.map((c, h) => (
            <div
              key={h}
              class={h === pico ? "coluna pico" : "coluna"}
              title={`${horaComDoisDigitos(h)}h: ${plural(c, "ditado", "ditados")}`}
            >
              <div class="barra" style={{ height: `${alturasDasHoras[h]}%` }} />
            </div>
          ))}
        </div>
        <div class="legenda">
          <span>00h</span>
          <span>12h</span>
          <span>23h</span>
        </div>
      </div>

      <div class="secao" data-guia="insights-print">
        <div class="secao-cabeca">
          <h2>Pra mostrar pros outros</h2>
        </div>
        <p class="secao-nota">Um cartão pronto pra postar. O número é seu.</p>
        <div class="previa-do-cartao">
          <span class="produto">{PRODUTO}</span>
          <strong class="numero">{naPagina.numero}</strong>
          <p class="frase">{naPagina.frase}</p>
          <p class="rodape">{naPagina.rodape}</p>
        </div>
        <button type="button" class="botao primario" onClick={() => definirCompartilhando(true)}>
          Compartilhar
        </button>
      </div>

      <AssinaturaDoProduto />

      {compartilhando && (
        <DialogoDeCompartilhar
          figura={figuraDoCartao(s, per.economiaDaSemana)}
          fechar={() => definirCompartilhando(false)}
        />
      )}
    </section>
  );
}

function Marca() {
  return (
    <svg class="marca" viewBox="0 0 28 28" aria-hidden="true">
      <rect width="28" height="28" rx="8" />
      {[0.3, 0.6, 0.85, 0.55, 0.35].map((h, i) => (
        <rect key={i} class="onda" x={4 + i * 4.2} y={14 - h * 9} width="2.4" height={h * 18} rx="1.2" />
      ))}
    </svg>
  );
}

function AssinaturaDoProduto() {
  return (
    <button
      type="button"
      class="assinatura"
      title="Seguir o Vozelo no Instagram"
      onClick={() => chamar("abrir_url", null, { url: PERFIL_SOCIAL }).catch(() => {})}
    >
      <Marca />
      <span>
        Feito por <strong>{PRODUTO}</strong>
      </span>
    </button>
  );
}

type Fase = "parado" | "gerando" | "salvo" | "copiado";

function DialogoDeCompartilhar({ figura, fechar }: { figura: { numero: string; frase: string }; fechar: () => void }) {
  const [fase, definirFase] = useState<Fase>("parado");
  const cartao = useRef<HTMLDivElement>(null);
  const relogio = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const ocupado = useRef(false);
  useEffect(() => () => clearTimeout(relogio.current), []);

  const mostrarPorUmTempo = (f: Fase) => {
    definirFase(f);
    clearTimeout(relogio.current);
    relogio.current = setTimeout(() => definirFase("parado"), MS_DO_AVISO);
  };

  // `enviar` answers false when the user gave up (the save dialog cancelled): back to idle, nothing said.
  const gerarE = async (enviar: (base64: string) => Promise<boolean>, depois: Fase) => {
    if (ocupado.current) return;
    ocupado.current = true;
    definirFase("gerando");
    try {
      const base64 = desenharCartao(cartao.current);
      if (!base64) {
        definirFase("parado");
        return;
      }
      if (await enviar(base64)) mostrarPorUmTempo(depois);
      else definirFase("parado");
    } catch {
      definirFase("parado");
    } finally {
      ocupado.current = false;
    }
  };

  const salvar = () =>
    gerarE(async (base64) => {
      const caminho = await shell(FACILIDADES.dialogo.salvar, DIALOGO_DE_SALVAR);
      if (typeof caminho !== "string" || !caminho) return false;
      await chamar("salvar_imagem_em", null, { caminho, base64 });
      return true;
    }, "salvo");
  const copiar = () =>
    gerarE(async (base64) => {
      await chamar("copiar_imagem", null, { base64 });
      return true;
    }, "copiado");
  const gerando = fase === "gerando";
  const dialogo = useModal(fechar);

  return (
    <div
      class="compartilhar-fundo"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) fechar();
      }}
    >
      <div class="compartilhar" role="dialog" aria-modal="true" aria-label="Assim vai ficar" tabIndex={-1} ref={dialogo}>
        <div class="compartilhar-cabeca">
          <h2>Assim vai ficar</h2>
          <button type="button" class="fechar" title="Fechar" aria-label="Fechar" onClick={fechar}>
            ×
          </button>
        </div>
        <div class="cartao-para-postar" ref={cartao}>
          <span class="produto">{PRODUTO}</span>
          <strong class="numero">{figura.numero}</strong>
          <p class="frase">{figura.frase}</p>
          <div class="rodape">
            <Marca />
            <span>
              Ditei com a minha voz, usando o Vozelo.
              <br />
              <strong>{SITE_DO_PRODUTO}</strong>
            </span>
          </div>
        </div>
        <div class="compartilhar-acoes">
          <button type="button" class="botao primario" disabled={gerando} onClick={salvar}>
            {fase === "salvo" ? "Imagem salva!" : "Salvar imagem"}
          </button>
          <button type="button" class="botao" disabled={gerando} onClick={copiar}>
            {fase === "copiado" ? "Copiada!" : "Copiar"}
          </button>
        </div>
      </div>
    </div>
  );
}
