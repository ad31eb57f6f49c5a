// The tabs' guided tours: their steps, when one starts, its moves, and where the balloon goes, as pure
// functions. The view feeds `passoDoTour` the tab openings, the "?" button, the balloon's buttons, the keys
// and a timer tick stamped with one clock (ms), and carries out its one effect: marking the tab seen (added
// to `abas_vistas` at once, through `comAbaVista`). Targets are the tabs' guide marks, `[data-guia="..."]`.

export interface PassoDoTour {
  alvo: string | null; // CSS selector; null shows the balloon centred
  titulo: string;
  texto: string;
}

const guia = (marca: string) => `[data-guia="${marca}"]`;

export const TOURS: Readonly<Record<string, readonly PassoDoTour[]>> = {
  ditado: [
    {
      alvo: null,
      titulo: "A tela que você mais vai ver",
      texto: "Aqui você dita, encontra tudo que já ditou e vê quanto tempo isso já te devolveu.",
    },
    {
      alvo: guia("palco"),
      titulo: "Dois jeitos de ditar",
      texto:
        "**Segure** o atalho, fale e solte: o texto cai onde está o cursor. **Toque duas vezes** e o microfone fica aberto pra você falar à vontade, até trocando de janela. Toque de novo pra encerrar.",
    },
    {
      alvo: guia("palco"),
      titulo: "A música para sozinha",
      texto:
        "Vídeo, música ou podcast tocando entra em **pausa** enquanto você segura o atalho, e **volta a tocar** quando você termina.",
    },
    {
      alvo: guia("estilo"),
      titulo: "O estilo decide como o texto sai",
      texto:
        "A mesma fala vira mensagem de WhatsApp, e-mail ou prompt, dependendo do que estiver marcado aqui. Você troca sem sair desta tela, e vale já no próximo ditado.",
    },
    {
      alvo: guia("historico"),
      titulo: "Tudo que você ditou fica guardado",
      texto: "Nada se perde depois de colar. A busca acha pelo que você **falou**, não só pelo que saiu escrito.",
    },
    {
      alvo: guia("texto-do-historico"),
      titulo: "Corrigir aqui é o que ensina o app",
      texto:
        "Clique no texto de um ditado e conserte o que saiu torto. O app olha a sua mudança, te pergunta o que ele entendeu, e passa a escrever daquele jeito.",
    },
    {
      alvo: guia("numeros"),
      titulo: "E o tempo que você ganhou",
      texto: "Palavras, velocidade e tempo economizado. Os números completos ficam na aba **Insights**.",
    },
  ],
  rascunho: [
    {
      alvo: null,
      titulo: "Um bloco pra pensar em voz alta",
      texto:
        "Aqui você dita solto, sem se preocupar com a forma, e arruma depois. É onde nasce o texto que ainda não tem dono.",
    },
    {
      alvo: guia("notas"),
      titulo: "Suas notas ficam desta lateral",
      texto:
        "Cada ideia numa nota. Dá pra buscar dentro delas, fixar a que está em uso no topo, e apagar o que já virou outra coisa.",
    },
    {
      alvo: guia("editor"),
      titulo: "Clique aqui e segure o atalho",
      texto:
        "O texto cai direto na nota, sem passar por outro programa. Pode misturar: dite um pedaço, digite outro, formate com a barra de cima.",
    },
    {
      alvo: guia("reescrever"),
      titulo: "Depois peça pra arrumar",
      texto: "Mais profissional, mais curto ou só revisado. Não gostou? **Desfazer** devolve o texto inteiro.",
    },
    {
      alvo: guia("bloquinho"),
      titulo: "E ela sai da janela quando precisar",
      texto:
        "Este botão solta a nota num bloquinho que fica por cima de tudo. Serve pra ler um roteiro enquanto você grava, ou anotar durante uma call.",
    },
  ],
  dicionario: [
    {
      alvo: null,
      titulo: "Ensine as suas palavras",
      texto:
        "Nome próprio, marca, gíria do seu trabalho: o que só você fala, o modelo de voz erra. Esta aba é onde isso se resolve de vez.",
    },
    {
      alvo: guia("dic-pacotes"),
      titulo: "Comece pelo que já vem pronto",
      texto:
        "Listas prontas por área que viajam junto com o seu áudio. Ligue as que combinam com o seu trabalho e boa parte dos erros some sem você cadastrar nada.",
    },
    {
      alvo: guia("dic-termos"),
      titulo: "Termo é uma dica",
      texto:
        "Avisa o modelo de voz que a palavra existe, antes de ele transcrever. É o lugar do seu nome, dos seus clientes, do apelido do projeto.",
    },
    {
      alvo: guia("dic-correcoes"),
      titulo: "Correção é uma garantia",
      texto:
        "Pro erro que insiste mesmo com o termo cadastrado. Aqui a troca é na marra: sai sempre do jeito certo. Marca e nome próprio costumam precisar dos dois.",
    },
    {
      alvo: guia("dic-testar"),
      titulo: "Teste sem gastar um ditado",
      texto:
        "Digite a frase do jeito que ela costuma sair errada e veja o que as suas correções e atalhos fariam com ela.",
    },
  ],
  estilos: [
    {
      alvo: null,
      titulo: "O mesmo áudio, escrito pro lugar certo",
      texto:
        "Um estilo é a instrução que a IA recebe junto com a sua fala. É o que separa um e-mail de uma mensagem no grupo.",
    },
    {
      alvo: guia("cartao"),
      titulo: "Cada cartão mostra o antes e o depois",
      texto:
        "A mesma frase, escrita por aquele estilo. Leia os dois lados e clique em qualquer lugar do cartão pra passar a usar.",
    },
    {
      alvo: guia("estilos-novo"),
      titulo: "E você cria os seus",
      texto:
        "Escreva a instrução do seu jeito, como \"frases curtas, sem emoji\" ou \"tom formal, trate por senhor\". Ela vale pra todo ditado desse estilo.",
    },
    {
      alvo: guia("apps-do-cartao"),
      titulo: "O app pode escolher sozinho",
      texto:
        "Com o modo automático ligado em **Ajustes**, o estilo certo é usado conforme o programa onde você dita. Cada cartão lista os apps que levam a ele.",
    },
    {
      alvo: guia("regras-do-cartao"),
      titulo: "E aprende com as suas correções",
      texto:
        "Toda vez que você corrige um ditado, o que ele tirou dali aparece no cartão do estilo, escrito por extenso. Se uma regra não era essa, apague ali mesmo.",
    },
  ],
  atalhos: [
    {
      alvo: null,
      titulo: "Fale pouco, saia muito",
      texto:
        "Um atalho troca uma expressão falada por um texto inteiro, no meio da frase, sem você parar pra copiar e colar.",
    },
    {
      alvo: guia("atalho-novo"),
      titulo: "Em cima o gatilho, embaixo o texto",
      texto:
        "Fale \"minha chave pix\" e a chave inteira aparece. O texto pode ter várias linhas, então cabe até a assinatura do e-mail.",
    },
    {
      alvo: guia("atalho-lista"),
      titulo: "Ligue e desligue sem apagar",
      texto:
        "A chavinha de cada linha desliga o atalho sem perder o texto. Útil pro que você usa só em alguns meses do ano.",
    },
    {
      alvo: null,
      titulo: "Comece pelo que você mais repete",
      texto: "Chave Pix, endereço, link do seu produto, aquele parágrafo que você manda pra todo cliente novo.",
    },
  ],
  insights: [
    {
      alvo: null,
      titulo: "O que o app comprou de tempo pra você",
      texto:
        "Tudo aqui sai dos seus ditados, e a conta é sempre a mesma: o que você falou, contra o que teria digitado no teclado.",
    },
    {
      alvo: guia("insights-marco"),
      titulo: "O número em cima é o total",
      texto: "O tempo que você não passou digitando desde que instalou, e o próximo marco a caminho.",
    },
    {
      alvo: guia("insights-dias"),
      titulo: "Trinta dias de hábito",
      texto: "Uma barra por dia. É onde dá pra ver se o app virou rotina ou se você só usa quando lembra.",
    },
    {
      alvo: guia("insights-horas"),
      titulo: "E a que horas você escreve",
      texto: "Ditados por hora do dia. O pico costuma ser mais cedo do que a gente jura que é.",
    },
    {
      alvo: guia("insights-print"),
      titulo: "Um cartão pronto pra postar",
      texto: "O número é seu, a arte já está feita e sai em imagem, pronta pro story.",
    },
  ],
  perfil: [
    {
      alvo: guia("identidade"),
      titulo: "Esse é você por aqui",
      texto: "Nome e foto ficam só nesta máquina.",
    },
    {
      alvo: guia("numeros-do-perfil"),
      titulo: "O que você já fez aqui",
      texto: "Palavras, ditados e dias seguidos, o resumo do que está na aba **Insights**.",
    },
    {
      alvo: guia("perfil-conta"),
      titulo: "Sair não apaga nada",
      texto: "Ditados, dicionário e estilos continuam nesta máquina quando você sai da conta.",
    },
  ],
};

export const ESPERA_DO_TOUR = 420;

export interface EstadoDoTour {
  aba: string | null; // the tab whose tour shows
  passo: number;
  iniciadas: readonly string[]; // tabs whose tour started in this page load
  agendado: { aba: string; em: number } | null;
  // A dialog is open over the panel: no tour starts, the one showing hides and hears no key, until it closes.
  modal: boolean;
}

export const estadoInicialDoTour = (): EstadoDoTour => ({ aba: null, passo: 0, iniciadas: [], agendado: null, modal: false });

export interface CondicoesDoTour {
  entrou: boolean;
  onboardingVisto: boolean;
  abasVistas: readonly string[];
}

export type EventoDoTour =
  | { tipo: "aba_aberta"; aba: string; condicoes: CondicoesDoTour }
  | { tipo: "ajuda"; aba: string } // the header's "?" button
  | { tipo: "proximo" } // "Próximo", or "Entendi" on the last step
  | { tipo: "voltar" }
  | { tipo: "fechar" } // the close button, the frame or the veil
  | { tipo: "tecla"; tecla: string }
  | { tipo: "tempo" }
  | { tipo: "modal"; aberto: boolean }
  // "Ver a apresentação de novo": every tab may show its tour again in this load, as on a first visit.
  | { tipo: "esquecer" };

export type EfeitoDoTour = { tipo: "vista"; aba: string };

export function passoDoTour(
  e: EstadoDoTour,
  ev: EventoDoTour,
  agora: number,
): { estado: EstadoDoTour; efeitos: EfeitoDoTour[] } {
  const efeitos: EfeitoDoTour[] = [];
  const iniciar = (s: EstadoDoTour, aba: string): EstadoDoTour => ({
    aba,
    passo: 0,
    iniciadas: s.iniciadas.includes(aba) ? s.iniciadas : [...s.iniciadas, aba],
    agendado: null,
    modal: s.modal,
  });
  const fechar = (s: EstadoDoTour): EstadoDoTour => {
    if (s.aba === null) return s;
    efeitos.push({ tipo: "vista", aba: s.aba });
    return { ...s, aba: null, passo: 0 };
  };
  const passos = e.aba === null ? [] : (TOURS[e.aba] ?? []);
  let s = e;
  switch (ev.tipo) {
    case "aba_aberta": {
      const c = ev.condicoes;
      // A tour explains the tab it was started on: once the user is elsewhere, or signed out, it is over.
      if (s.aba !== null && (s.aba !== ev.aba || !c.entrou)) s = fechar(s);
      const pode =
        c.entrou && c.onboardingVisto && ev.aba in TOURS && !c.abasVistas.includes(ev.aba) && !s.iniciadas.includes(ev.aba);
      s = { ...s, agendado: pode ? { aba: ev.aba, em: agora + ESPERA_DO_TOUR } : null };
      break;
    }
    case "ajuda":
      if (ev.aba in TOURS) s = iniciar(s, ev.aba);
      break;
    case "tempo":
      if (s.agendado && agora >= s.agendado.em && !s.modal) s = iniciar(s, s.agendado.aba);
      break;
    case "modal":
      s = { ...s, modal: ev.aberto };
      // One that came due while the dialog was open starts as it closes.
      if (!ev.aberto && s.agendado && agora >= s.agendado.em) s = iniciar(s, s.agendado.aba);
      break;
    case "proximo":
      if (s.aba !== null) s = s.passo + 1 < passos.length ? { ...s, passo: s.passo + 1 } : fechar(s);
      break;
    case "voltar":
      if (s.aba !== null && s.passo > 0) s = { ...s, passo: s.passo - 1 };
      break;
    case "fechar":
      s = fechar(s);
      break;
    case "esquecer":
      // No "vista" effect: the seen tabs were just cleared, a tour showing must not mark its tab again.
      s = { ...estadoInicialDoTour(), modal: s.modal };
      break;
    case "tecla":
      if (s.aba === null || s.modal) break;
      if (ev.tecla === "Escape") s = fechar(s);
      else if (ev.tecla === "ArrowRight") return passoDoTour(s, { tipo: "proximo" }, agora);
      else if (ev.tecla === "ArrowLeft") return passoDoTour(s, { tipo: "voltar" }, agora);
      break;
  }
  return { estado: s, efeitos };
}

// `abas_vistas` with the tab, added once.
export const comAbaVista = (abas: readonly string[], aba: string): string[] =>
  abas.includes(aba) ? [...abas] : [...abas, aba];

// ---- Where the highlight and the balloon go.

export interface Caixa {
  x: number;
  y: number;
  largura: number;
  altura: number;
}
export interface Janela {
  largura: number;
  altura: number;
}

export const FOLGA_DO_DESTAQUE = 8;
const MAIOR_FRACAO_DO_ALVO = 0.62;
const VAO = 14;
const MARGEM = 16;

// The highlight around the element, or none: no element, an empty one, or one covering most of the window.
export function destaque(elemento: Caixa | null, janela: Janela): Caixa | null {
  if (!elemento || (elemento.largura === 0 && elemento.altura === 0)) return null;
  if (elemento.largura * elemento.altura > MAIOR_FRACAO_DO_ALVO * janela.largura * janela.altura) return null;
  return {
    x: elemento.x - FOLGA_DO_DESTAQUE,
    y: elemento.y - FOLGA_DO_DESTAQUE,
    largura: elemento.largura + 2 * FOLGA_DO_DESTAQUE,
    altura: elemento.altura + 2 * FOLGA_DO_DESTAQUE,
  };
}

export const larguraDoBalao = (janela: Janela) => Math.min(360, janela.largura - 32);

export type Lado = "abaixo" | "acima" | "direita" | "esquerda" | "rodape" | "centro";

const entre = (v: number, menor: number, maior: number) => Math.max(menor, Math.min(maior, v));

// The balloon's top-left corner for a balloon of `altura` beside the highlight `alvo` (or centred without).
export function posicaoDoBalao(alvo: Caixa | null, altura: number, janela: Janela): { x: number; y: number; lado: Lado } {
  const largura = larguraDoBalao(janela);
  const centroX = () => entre(alvo!.x + alvo!.largura / 2 - largura / 2, MARGEM, janela.largura - MARGEM - largura);
  const centroY = () => entre(alvo!.y + alvo!.altura / 2 - altura / 2, MARGEM, janela.altura - MARGEM - altura);
  if (!alvo) return { x: (janela.largura - largura) / 2, y: (janela.altura - altura) / 2, lado: "centro" };
  const abaixo = alvo.y + alvo.altura + VAO;
  if (abaixo + altura <= janela.altura - MARGEM) return { x: centroX(), y: abaixo, lado: "abaixo" };
  const acima = alvo.y - VAO - altura;
  if (acima >= MARGEM) return { x: centroX(), y: acima, lado: "acima" };
  const direita = alvo.x + alvo.largura + VAO;
  if (direita + largura <= janela.largura - MARGEM) return { x: direita, y: centroY(), lado: "direita" };
  const esquerda = alvo.x - VAO - largura;
  if (esquerda >= MARGEM) return { x: esquerda, y: centroY(), lado: "esquerda" };
  return { x: (janela.largura - largura) / 2, y: janela.altura - MARGEM - altura, lado: "rodape" };
}
