// The first run's screens over the step machine (onboarding.ts): the view feeds it the frame's live
// dictation (state, levels, snippets, pressed keys, finished dictations), the user's presses and Enter, and
// carries out its effects (commands, cues, settings saves, the end). Every delay is the machine's own timer,
// or a re-render at a known time, on the page's clock. Leaving before the end (the screen goes away or the
// page is hidden for good) tells the machine, which gives dictation into other programs back.
import { Fragment, type ComponentChildren } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { useLoja } from "../../loja";
import type { ChaveDaAba } from "../abas";
import { usePainel } from "../contexto";
import type { LojaDoPainel } from "../estado";
import { Icone } from "../Icone";
import { ListaDeEscolha } from "../ListaDeEscolha";
import { Marca, NomeDoProduto } from "../Marca";
import { Onda } from "../Onda";
import { nomeDoSistema } from "../sistema";
import { partesDoAtalho } from "../Teclas";
import {
  avisoDeTecla,
  CONFETE,
  ESPERA_DA_DICA,
  estadoInicialDoOnboarding,
  FRASES,
  intervaloDaDigitacao,
  linhaDoMic,
  notaDoTravar,
  notaDoTreino,
  ORIGENS,
  PASSOS,
  passoDoOnboarding,
  tituloDoMic,
  tituloDoTravar,
  tituloDoTreino,
  type Efeito,
  type EstadoDoOnboarding,
  type EventoDoOnboarding,
} from "./onboarding";

const TRACOS = 45;
const INTERVALO_DAS_PALAVRAS = 60;

const movimentoReduzido = () =>
  typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

// The hotkey as key caps joined by " + "; `acesa` lights some of them.
function Capas({ combo, acesa = () => false }: { combo: string; acesa?: (tecla: string) => boolean }) {
  const partes = partesDoAtalho(combo);
  return (
    <span class="teclas capas">
      {partes.map((p, i) => (
        <Fragment key={i}>
          {i > 0 && " + "}
          <kbd class={acesa(p) ? "acesa" : undefined}>{p}</kbd>
        </Fragment>
      ))}
    </span>
  );
}

// The text revealed one character at a time; whole at once with reduced motion.
export function Digitando({ texto }: { texto: string }) {
  const [n, definirN] = useState(() => (movimentoReduzido() ? texto.length : 0));
  useEffect(() => {
    if (movimentoReduzido()) {
      definirN(texto.length);
      return;
    }
    definirN(0);
    const id = setInterval(() => {
      definirN((k) => {
        if (k + 1 >= texto.length) clearInterval(id);
        return Math.min(texto.length, k + 1);
      });
    }, intervaloDaDigitacao(texto.length));
    return () => clearInterval(id);
  }, [texto]);
  return (
    <span class="digitando" aria-label={texto}>
      {texto.slice(0, n)}
    </span>
  );
}

// The snippets heard in this step, one line per batch, revealed one word at a time.
function PalavrasOuvidas({ lotes }: { lotes: readonly string[][] }) {
  const total = lotes.reduce((n, l) => n + l.length, 0);
  const [mostradas, definirMostradas] = useState(0);
  useEffect(() => {
    if (mostradas >= total) return;
    const id = setTimeout(() => definirMostradas((k) => k + 1), INTERVALO_DAS_PALAVRAS);
    return () => clearTimeout(id);
  }, [mostradas, total]);
  let resto = mostradas;
  return (
    <div class="palavras-ouvidas" aria-live="polite">
      {lotes.map((l, i) => {
        const aqui = l.slice(0, Math.max(0, resto));
        resto -= l.length;
        return aqui.length > 0 ? <p key={i}>{aqui.join(" ")}</p> : null;
      })}
    </div>
  );
}

function Confete() {
  return (
    <div class="confete" aria-hidden="true">
      {CONFETE.map((c, i) => (
        <span
          key={i}
          style={{
            left: `${c.esquerda}%`,
            animationDelay: `${c.atraso}s`,
            animationDuration: `${c.queda}s`,
            width: `${c.largura}px`,
            height: `${c.altura}px`,
            background: c.cor,
            transform: `rotate(${c.giro}deg)`,
          }}
        />
      ))}
    </div>
  );
}

function Cadeado() {
  return (
    <svg class="cadeado" width="28" height="28" viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round">
      <rect x="5" y="11" width="14" height="10" rx="2" />
      <path d="M8 11V8a4 4 0 0 1 8 0v3" />
    </svg>
  );
}

function Botoes({ children }: { children: ComponentChildren }) {
  return <div class="acoes-do-onboarding">{children}</div>;
}

// A step that can be left before its goal: "Continuar" once it is met, the skip button before. Both move on.
function SeguirOuPular({ feito, pular, enviar }: { feito: boolean; pular: string; enviar(ev: EventoDoOnboarding): void }) {
  return (
    <Botoes>
      <button type="button" class={feito ? "botao primario" : "botao"} onClick={() => enviar({ tipo: "continuar" })}>
        {feito ? "Continuar" : pular}
      </button>
    </Botoes>
  );
}

const Selo = ({ children }: { children: ComponentChildren }) => <span class="selo">{children}</span>;

interface PropsDoPasso {
  e: EstadoDoOnboarding;
  loja: LojaDoPainel;
  enviar(ev: EventoDoOnboarding): void;
}

function Abertura({ enviar }: PropsDoPasso) {
  return (
    <>
      <div class="abertura-do-onboarding">
        <Marca tamanho={64} animada={!movimentoReduzido()} />
        <NomeDoProduto />
      </div>
      <h1>Você fala. O texto aparece.</h1>
      <p class="texto">
        Em qualquer campo de qualquer programa: no editor de código, na conversa, no e-mail. Sem copiar, sem colar,
        sem abrir nada.
      </p>
      <p class="nota">Feito pra português brasileiro, com a sua gíria e os seus nomes próprios.</p>
      <Botoes>
        <button type="button" class="botao primario" onClick={() => enviar({ tipo: "continuar" })}>
          Bora ver
        </button>
      </Botoes>
    </>
  );
}

function Mic({ e, loja, enviar }: PropsDoPasso) {
  const ondas = useLoja(loja, (s) => s.ondas);
  const microfones = useLoja(loja, (s) => s.microfones);
  const microfone = useLoja(loja, (s) => s.config?.microfone ?? "");
  const erro = useLoja(loja, (s) => s.testeErro);
  return (
    <>
      <Selo>Microfone</Selo>
      <h2>{tituloDoMic(e)}</h2>
      <p class="texto">{linhaDoMic(e)}</p>
      <div class="onda-do-onboarding">
        <Onda niveis={ondas.slice(-TRACOS)} altura={44} />
      </div>
      <PalavrasOuvidas lotes={e.trechos} />
      <div class="campo-do-microfone">
        <span>Microfone</span>
        <ListaDeEscolha rotulo="Microfone" valor={microfone}
          opcoes={[{ valor: "", texto: "Padrão do sistema" }, ...microfones.map((m) => ({ valor: m, texto: m }))]}
          aoEscolher={(nome) => enviar({ tipo: "microfone", nome })} />
      </div>
      {erro && (
        <div class="erro-do-teste" role="alert">
          <p class="erro">{erro}</p>
          <button type="button" class="botao" onClick={() => enviar({ tipo: "testar_de_novo" })}>
            Tentar de novo
          </button>
        </div>
      )}
      <Botoes>
        {e.ouvido ? (
          <>
            <span class="certo">
              <Icone nome="certo" tamanho={14} /> Microfone certo
            </span>
            <button type="button" class="botao primario" onClick={() => enviar({ tipo: "continuar" })}>
              Continuar
            </button>
          </>
        ) : (
          <button type="button" class="botao" onClick={() => enviar({ tipo: "continuar" })}>
            Não tenho microfone agora
          </button>
        )}
      </Botoes>
    </>
  );
}

function Resultado({ texto }: { texto: string }) {
  return (
    <div class="resultado-do-onboarding">
      <span class="rotulo-fraco">Apareceu</span>
      <p>
        <Digitando texto={texto} />
      </p>
    </div>
  );
}

function ErroDoDitado({ loja }: { loja: LojaDoPainel }) {
  const estado = useLoja(loja, (s) => s.estado);
  const erro = useLoja(loja, (s) => s.ultimoErro);
  return estado === "erro" && erro ? <p class="erro">{erro}</p> : null;
}

function Treino({ e, loja, enviar, passo }: PropsDoPasso & { passo: "atalho" | "treino" }) {
  const atalho = useLoja(loja, (s) => s.config?.atalho ?? "");
  const pressionadas = useLoja(loja, (s) => s.teclas);
  const [, redesenhar] = useState(0);
  const gravando = e.estadoDoDitado === "gravando";
  // The hint joins the note at a known time: draw again then.
  useEffect(() => {
    const falta = e.entrouEm + ESPERA_DA_DICA - Date.now();
    if (falta <= 0) return;
    const id = setTimeout(() => redesenhar((n) => n + 1), falta);
    return () => clearTimeout(id);
  }, [e.entrouEm]);
  const aviso = e.resultado === null ? avisoDeTecla(e, atalho, nomeDoSistema()) : null;
  return (
    <>
      <Selo>Atalho</Selo>
      <h2>{tituloDoTreino(e, passo)}</h2>
      {e.resultado === null ? (
        <>
          <p class="texto">
            Segure <Capas combo={atalho} acesa={(t) => gravando || pressionadas.includes(t)} /> e diga:
          </p>
          <p class={gravando ? "frase realce" : "frase"}>“{FRASES[passo]}”</p>
          <p class="nota">{notaDoTreino(e, Date.now())}</p>
          <ErroDoDitado loja={loja} />
          {aviso && (
            <p class="aviso-de-tecla" role="alert">
              {aviso.antes}
              <Capas combo={aviso.tecla} />
              {aviso.depois}
            </p>
          )}
        </>
      ) : (
        <Resultado texto={e.resultado} />
      )}
      <SeguirOuPular feito={e.resultado !== null} pular="Pular" enviar={enviar} />
    </>
  );
}

function Travar({ e, loja, enviar }: PropsDoPasso) {
  const atalho = useLoja(loja, (s) => s.config?.atalho ?? "");
  const ondas = useLoja(loja, (s) => s.ondas);
  const gravando = e.estadoDoDitado === "gravando";
  const nota = notaDoTravar(e);
  return (
    <>
      <Selo>Mãos livres</Selo>
      <h2>{tituloDoTravar(e)}</h2>
      {e.resultado !== null ? (
        <Resultado texto={e.resultado} />
      ) : (
        <>
          {e.travado ? (
            <p class="texto">
              O microfone está aberto e ninguém está segurando nada. Dá pra pensar, respirar e até trocar de janela no
              meio.
            </p>
          ) : (
            <p class="texto">
              Toca <b>duas vezes rápido</b> em <Capas combo={atalho} /> e solta. O microfone fica aberto sozinho, e você
              fala o quanto quiser.
            </p>
          )}
          {e.travado ? (
            <div class="travado-do-onboarding">
              <Cadeado />
              <Onda niveis={ondas.slice(-TRACOS)} altura={36} />
            </div>
          ) : (
            <p class={gravando ? "frase realce" : "frase"}>Conta o que você tem pra fazer hoje. Duas, três frases, sem pressa.</p>
          )}
          <p class={nota === "segurado" ? "nota aviso-segurado" : "nota"}>
            {nota === "travado" ? (
              <>
                Toca em <Capas combo={atalho} /> de novo pra encerrar, e o texto aparece aqui.
              </>
            ) : nota === "segurado" ? (
              "Esse foi segurando, e ele funciona. Só que pra texto longo você não quer ficar com a mão presa: solta a tecla e toca duas vezes bem rápido, quase um clique duplo."
            ) : (
              "Os dois toques têm que ser rápidos, quase um clique duplo. É o mesmo gesto do áudio travado do WhatsApp."
            )}
          </p>
          <ErroDoDitado loja={loja} />
        </>
      )}
      <SeguirOuPular feito={e.resultado !== null} pular="Pular" enviar={enviar} />
    </>
  );
}

const APPS = ["WhatsApp Web", "Gmail", "Cursor", "Claude", "ChatGPT", "Notion", "qualquer campo de texto"];

function Fora({ e, loja, enviar }: PropsDoPasso) {
  const atalho = useLoja(loja, (s) => s.config?.atalho ?? "");
  return (
    <>
      {e.deuCerto && <Confete />}
      <Selo>{e.deuCerto ? "Funcionou" : "Agora é de verdade"}</Selo>
      <h2>{e.deuCerto ? "Pronto. Funciona em qualquer lugar que você digita." : "Abre outro app e dita lá."}</h2>
      {e.deuCerto ? (
        <p class="texto">Era isso que faltava provar. O resto é detalhe.</p>
      ) : (
        <>
          <p class="texto">
            Clica numa conversa, num e-mail, num chat de IA. Com o cursor lá dentro, segure <Capas combo={atalho} /> e
            fala. O texto entra direto.
          </p>
          <ul class="apps-do-onboarding">
            {APPS.map((a) => (
              <li key={a}>{a}</li>
            ))}
          </ul>
          {e.semDestino && (
            <p class="nota aviso-sem-destino" role="status">
              Nada estava em foco pra receber o texto, então ele não foi colado (está no histórico). Clica dentro de um
              campo de texto e dita de novo.
            </p>
          )}
          <p class="nota">Esta janela pode ficar aberta ou não. O atalho funciona igual.</p>
        </>
      )}
      <SeguirOuPular feito={e.deuCerto} pular="Depois" enviar={enviar} />
    </>
  );
}

const RECURSOS: readonly { titulo: string; texto: string; largo?: boolean }[] = [
  {
    titulo: "Modos",
    texto: "O mesmo áudio sai como prompt, como mensagem ou como e-mail. Cada modo mostra o antes e depois real, com a sua fala.",
  },
  {
    titulo: "Dicionário",
    texto:
      "Nome próprio, marca e gíria escritos do seu jeito. Ele já chega sabendo os termos de tecnologia e as palavras em inglês do dia a dia.",
  },
  {
    titulo: "Atalhos de texto",
    texto:
      "Fala “meu e-mail” e entra o endereço inteiro. Serve pra assinatura, chave Pix, endereço, tudo que você repete todo dia.",
  },
  {
    titulo: "Insights",
    texto: "Quantas palavras você falou em vez de digitar, e quanto tempo isso te devolveu na semana.",
  },
  {
    titulo: "A música para sozinha",
    texto:
      "Vídeo, música, podcast: o que estiver tocando pausa quando você segura o atalho, e volta a tocar quando você termina. Você não precisa parar o que está ouvindo pra ditar uma frase.",
    largo: true,
  },
];

function Recursos({ enviar }: PropsDoPasso) {
  return (
    <>
      <Selo>Tem mais aqui dentro</Selo>
      <h2>O ditado é o começo.</h2>
      <p class="texto">Cinco coisas que fazem o texto sair do seu jeito, e não do jeito da máquina.</p>
      <div class="recursos-do-onboarding">
        {RECURSOS.map((r) => (
          <div key={r.titulo} class={r.largo ? "recurso largo" : "recurso"}>
            <b>{r.titulo}</b>
            <p>{r.texto}</p>
          </div>
        ))}
      </div>
      <div class="destaque-do-onboarding">
        <b>E ele pode escolher o modo sozinho.</b>
        <p>
          Pelo programa onde você está ditando: no editor sai Prompt de IA, na conversa sai WhatsApp, no Gmail sai
          E-mail. Em programa que ele não conhece, o seu modo continua valendo, e ele nunca chuta.
        </p>
        <p class="nota">
          Liga em Ajustes. Lá também dá pra escolher uma tecla que passa pro próximo modo sem abrir o app, e quais
          programas levam a cada modo você vê e muda na tela de Estilos.
        </p>
      </div>
      <Botoes>
        <button type="button" class="botao primario" onClick={() => enviar({ tipo: "continuar" })}>
          Continuar
        </button>
      </Botoes>
    </>
  );
}

function Pronto({ e, loja, enviar }: PropsDoPasso) {
  const atalho = useLoja(loja, (s) => s.config?.atalho ?? "");
  const bandeja = useLoja(loja, (s) => s.bandeja);
  const fechar = useRef<HTMLButtonElement>(null);
  useEffect(() => fechar.current?.focus(), []);
  return (
    <>
      <Selo>Pronto</Selo>
      <h2>
        <Digitando texto="Você está pronto." />
      </h2>
      {bandeja ? (
        <p class="texto">
          Pode fechar esta janela. O Vozelo fica na bandeja esperando o <Capas combo={atalho} />.
        </p>
      ) : (
        <p class="texto">
          Pode fechar esta janela. O Vozelo continua rodando, esperando o <Capas combo={atalho} />. Pra voltar, abre o
          Vozelo no menu de aplicativos; pra sair, vai em Ajustes.
        </p>
      )}
      <div class="origem-do-onboarding">
        <p>{e.origem === null ? "Antes de ir: onde você conheceu o Vozelo?" : "Valeu. Isso ajuda a saber onde vale a pena aparecer."}</p>
        <div class="origens" role="group" aria-label="Onde você conheceu o Vozelo">
          {ORIGENS.map((o) => (
            <button
              type="button"
              key={o.canal}
              class={e.origem === o.canal ? "origem marcada" : "origem"}
              aria-pressed={e.origem === o.canal}
              onClick={() => enviar({ tipo: "origem", canal: o.canal })}
            >
              {o.rotulo}
            </button>
          ))}
        </div>
      </div>
      <button type="button" class="sugestao-do-onboarding" onClick={() => enviar({ tipo: "terminar", aba: "dicionario" })}>
        <b>Dicionário</b>
        <span>Ensina nome de cliente, gíria, sigla. Ele para de errar na primeira vez.</span>
      </button>
      <Botoes>
        <button type="button" class="botao primario" ref={fechar} onClick={() => enviar({ tipo: "terminar", aba: null })}>
          Fechar e usar
        </button>
      </Botoes>
    </>
  );
}

const PASSOS_DA_VISTA = {
  abertura: Abertura,
  mic: Mic,
  atalho: (p: PropsDoPasso) => <Treino {...p} passo="atalho" />,
  treino: (p: PropsDoPasso) => <Treino {...p} passo="treino" />,
  travar: Travar,
  fora: Fora,
  recursos: Recursos,
  pronto: Pronto,
} as const;

export function Onboarding({ loja }: { loja: LojaDoPainel }) {
  const painel = usePainel();
  const atual = useRef(estadoInicialDoOnboarding());
  const [e, definirE] = useState(atual.current);

  const executar = (efeitos: Efeito[]) => {
    for (const ef of efeitos) {
      if (ef.tipo === "comando") {
        const { nome, args } = ef.chamada;
        (painel.chamar as (n: string, a: unknown) => Promise<unknown>)(nome, args).catch(() => {});
      } else if (ef.tipo === "salvar") {
        void painel.salvarAgora(ef.campos);
      } else if (ef.aba !== null) {
        loja.definir({ aba: ef.aba as ChaveDaAba });
      }
    }
  };
  const enviar = useRef((ev: EventoDoOnboarding) => {
    const r = passoDoOnboarding(atual.current, ev, Date.now());
    atual.current = r.estado;
    definirE(r.estado);
    executar(r.efeitos);
  }).current;

  // Entering, the frame's live state, Enter, and leaving.
  useEffect(() => {
    let antes = loja.ler();
    enviar({ tipo: "entrar", versao: antes.versao ?? "", concluidos: antes.ditadoConcluido.n, movimentoReduzido: movimentoReduzido() });
    if (antes.estado !== "ocioso" || antes.travado) enviar({ tipo: "estado", estado: antes.estado, travado: antes.travado });
    const parar = loja.assinar((s) => {
      const a = antes;
      antes = s;
      if (s.ondas !== a.ondas) enviar({ tipo: "nivel", nivel: s.nivel });
      for (const t of s.testeOuvido.slice(a.testeOuvido.length)) {
        const palavras = t.split(/\s+/).filter((p) => p !== "");
        if (palavras.length > 0) enviar({ tipo: "trechos", palavras });
      }
      if (s.estado !== a.estado || s.travado !== a.travado) enviar({ tipo: "estado", estado: s.estado, travado: s.travado });
      if (s.ditadoConcluido !== a.ditadoConcluido)
        enviar({
          tipo: "concluido",
          contador: s.ditadoConcluido.n,
          texto: s.ditadoConcluido.texto,
          fora: s.ditadoConcluido.fora,
          colado: s.ditadoConcluido.colado,
        });
      for (const t of s.teclas)
        if (!a.teclas.includes(t)) enviar({ tipo: "tecla", tecla: t, atalho: s.config?.atalho ?? "" });
    });
    const tecla = (ev: KeyboardEvent) => {
      if (ev.key !== "Enter") return;
      const alvo = ev.target as Element | null;
      enviar({ tipo: "enter", repeticao: ev.repeat, emBotao: alvo?.closest?.("button") != null });
    };
    const sair = () => enviar({ tipo: "sair" });
    window.addEventListener("keydown", tecla);
    window.addEventListener("pagehide", sair);
    return () => {
      parar();
      window.removeEventListener("keydown", tecla);
      window.removeEventListener("pagehide", sair);
      sair();
    };
  }, []);

  // The machine's own timer (the microphone test switched on again).
  useEffect(() => {
    if (e.religarEm === null) return;
    const id = setTimeout(() => enviar({ tipo: "tempo" }), Math.max(0, e.religarEm - Date.now()));
    return () => clearTimeout(id);
  }, [e.religarEm]);

  const indice = PASSOS.indexOf(e.passo);
  const Vista = PASSOS_DA_VISTA[e.passo];
  return (
    <div class={`onboarding passo-${e.passo}`}>
      {indice > 0 && (
        <ol class="pontos-do-onboarding" aria-label={`Passo ${indice} de ${PASSOS.length - 1}`}>
          {PASSOS.slice(1).map((p, i) => (
            <li key={p} class={i < indice ? "ponto-do-passo marcado" : "ponto-do-passo"} />
          ))}
        </ol>
      )}
      <div class="cartao-do-onboarding" key={e.passo}>
        <Vista e={e} loja={loja} enviar={enviar} />
      </div>
    </div>
  );
}
