import { describe, expect, it } from "vitest";
import {
  TOURS,
  comAbaVista,
  destaque,
  estadoInicialDoTour,
  passoDoTour,
  posicaoDoBalao,
  type CondicoesDoTour,
  type EfeitoDoTour,
  type EstadoDoTour,
  type EventoDoTour,
} from "./tours";

const livre: CondicoesDoTour = { entrou: true, onboardingVisto: true, abasVistas: [] };

function rodar(passos: Array<[number, EventoDoTour]>, inicial: EstadoDoTour = estadoInicialDoTour()) {
  let estado = inicial;
  const efeitos: EfeitoDoTour[] = [];
  for (const [agora, ev] of passos) {
    const r = passoDoTour(estado, ev, agora);
    estado = r.estado;
    efeitos.push(...r.efeitos);
  }
  return { estado, efeitos };
}

describe("tours", () => {
  it("has the seven tabs' 34 steps", () => {
    expect(Object.values(TOURS).reduce((n, t) => n + t.length, 0)).toBe(34);
    expect(TOURS.perfil.length).toBe(3);
  });

  it("starts 420 ms after the tab opens, only when every condition holds", () => {
    const casos: Array<[string, CondicoesDoTour, string, boolean]> = [
      ["tudo certo", livre, "ditado", true],
      ["sem conta", { ...livre, entrou: false }, "ditado", false],
      ["primeira execução por terminar", { ...livre, onboardingVisto: false }, "ditado", false],
      ["aba já vista", { ...livre, abasVistas: ["ditado"] }, "ditado", false],
      ["aba sem tour", livre, "admin", false],
    ];
    for (const [nome, condicoes, aba, inicia] of casos) {
      const antes = rodar([[1000, { tipo: "aba_aberta", aba, condicoes }], [1419, { tipo: "tempo" }]]);
      expect(antes.estado.aba, nome).toBeNull();
      expect(rodar([[1420, { tipo: "tempo" }]], antes.estado).estado.aba, nome).toBe(inicia ? aba : null);
    }
  });

  it("waits behind an open dialog, hears no key there, and marks nothing until it is read", () => {
    const aberto: EventoDoTour = { tipo: "modal", aberto: true };
    const fechado: EventoDoTour = { tipo: "modal", aberto: false };
    const esperou = rodar([
      [0, { tipo: "aba_aberta", aba: "ditado", condicoes: livre }],
      [100, aberto],
      [420, { tipo: "tempo" }],
      [5000, { tipo: "tecla", tecla: "Escape" }],
    ]);
    expect([esperou.estado.aba, esperou.efeitos]).toEqual([null, []]);
    expect(rodar([[6000, fechado]], esperou.estado).estado).toMatchObject({ aba: "ditado", passo: 0 });

    // A dialog opened over a tour showing: the keys are the dialog's; the tour is there again after it.
    const porCima = rodar([
      [0, { tipo: "aba_aberta", aba: "ditado", condicoes: livre }],
      [420, { tipo: "tempo" }],
      [500, aberto],
      [600, { tipo: "tecla", tecla: "Escape" }],
      [700, { tipo: "tecla", tecla: "ArrowRight" }],
      [800, fechado],
    ]);
    expect([porCima.estado.aba, porCima.estado.passo, porCima.efeitos]).toEqual(["ditado", 0, []]);
  });

  it("switching tabs first cancels it, and it starts once per page load", () => {
    const trocou = rodar([
      [0, { tipo: "aba_aberta", aba: "ditado", condicoes: livre }],
      [100, { tipo: "aba_aberta", aba: "admin", condicoes: livre }],
      [1000, { tipo: "tempo" }],
    ]);
    expect(trocou.estado.aba).toBeNull();
    const fechado = rodar([
      [0, { tipo: "aba_aberta", aba: "ditado", condicoes: livre }],
      [420, { tipo: "tempo" }],
      [500, { tipo: "fechar" }],
      // The saved flag has not come back yet: the load's own memory keeps it from starting again.
      [600, { tipo: "aba_aberta", aba: "ditado", condicoes: livre }],
      [1100, { tipo: "tempo" }],
    ]);
    expect(fechado.estado.aba).toBeNull();
  });

  it("after the replay asked in the settings, a tab whose tour ran in this load shows it again", () => {
    const abrir = (em: number): Array<[number, EventoDoTour]> => [
      [em, { tipo: "aba_aberta", aba: "estilos", condicoes: livre }],
      [em + 420, { tipo: "tempo" }],
    ];
    const visto = rodar([...abrir(0), [500, { tipo: "fechar" }]]);
    expect(rodar(abrir(1000), visto.estado).estado.aba).toBeNull();
    const esquecido = rodar([[900, { tipo: "esquecer" }], ...abrir(1000)], visto.estado);
    expect(esquecido.estado.aba).toBe("estilos");
    // Forgetting while a tour shows ends it without marking its tab seen again.
    expect(rodar([[2000, { tipo: "esquecer" }]], esquecido.estado)).toEqual({ estado: estadoInicialDoTour(), efeitos: [] });
  });

  it("a tour showing ends, and marks its tab seen, when another tab opens or the user signs out", () => {
    const aberto: Array<[number, EventoDoTour]> = [
      [0, { tipo: "aba_aberta", aba: "insights", condicoes: livre }],
      [420, { tipo: "tempo" }],
    ];
    const casos: Array<[string, EventoDoTour, string | null]> = [
      ["outra aba", { tipo: "aba_aberta", aba: "perfil", condicoes: livre }, null],
      ["saiu da conta", { tipo: "aba_aberta", aba: "insights", condicoes: { ...livre, entrou: false } }, null],
      ["a mesma aba de novo", { tipo: "aba_aberta", aba: "insights", condicoes: livre }, "insights"],
    ];
    for (const [nome, ev, fica] of casos) {
      const r = rodar([...aberto, [900, ev]]);
      expect(r.estado.aba, nome).toBe(fica);
      expect(r.efeitos, nome).toEqual(fica ? [] : [{ tipo: "vista", aba: "insights" }]);
    }
  });

  it("Escape, the close button and the last step's button mark the tab seen; the arrows move", () => {
    const iniciado = rodar([[0, { tipo: "ajuda", aba: "atalhos" }]]).estado;
    expect(rodar([[1, { tipo: "tecla", tecla: "Escape" }]], iniciado)).toEqual({
      estado: { ...iniciado, aba: null },
      efeitos: [{ tipo: "vista", aba: "atalhos" }],
    });
    expect(rodar([[1, { tipo: "fechar" }]], iniciado).efeitos).toEqual([{ tipo: "vista", aba: "atalhos" }]);
    const setas = rodar(
      [
        [1, { tipo: "tecla", tecla: "ArrowLeft" }],
        [2, { tipo: "tecla", tecla: "ArrowRight" }],
        [3, { tipo: "tecla", tecla: "ArrowRight" }],
        [4, { tipo: "tecla", tecla: "ArrowLeft" }],
      ],
      iniciado,
    );
    expect(setas.estado.passo).toBe(1);
    expect(setas.efeitos).toEqual([]);
    const ate_o_fim = rodar(
      Array.from({ length: TOURS.atalhos.length }, (_, i) => [i, { tipo: "proximo" }] as [number, EventoDoTour]),
      iniciado,
    );
    expect(ate_o_fim.estado.aba).toBeNull();
    expect(ate_o_fim.efeitos).toEqual([{ tipo: "vista", aba: "atalhos" }]);
    expect(comAbaVista(["ditado"], "atalhos")).toEqual(["ditado", "atalhos"]);
    expect(comAbaVista(["atalhos"], "atalhos")).toEqual(["atalhos"]);
  });

  it("the question button replays a seen tab's tour", () => {
    expect(rodar([[0, { tipo: "ajuda", aba: "perfil" }]]).estado).toMatchObject({ aba: "perfil", passo: 0 });
  });
});

describe("balloon placement", () => {
  const janela = { largura: 1000, altura: 800 };

  it("has no target for a missing, empty or window-covering element", () => {
    expect(destaque(null, janela)).toBeNull();
    expect(destaque({ x: 10, y: 10, largura: 0, altura: 0 }, janela)).toBeNull();
    expect(destaque({ x: 0, y: 0, largura: 1000, altura: 500 }, janela)).toBeNull(); // 62.5 %
    expect(destaque({ x: 0, y: 0, largura: 1000, altura: 496 }, janela)).toEqual({ x: -8, y: -8, largura: 1016, altura: 512 });
    expect(posicaoDoBalao(null, 200, janela)).toEqual({ x: 320, y: 300, lado: "centro" });
  });

  it("prefers below, then above, right, left, else the bottom", () => {
    const casos: Array<[string, { x: number; y: number; largura: number; altura: number }, string]> = [
      ["abaixo", { x: 100, y: 100, largura: 200, altura: 50 }, "abaixo"],
      ["acima", { x: 100, y: 600, largura: 200, altura: 50 }, "acima"],
      ["direita", { x: 100, y: 150, largura: 200, altura: 500 }, "direita"],
      ["esquerda", { x: 550, y: 150, largura: 200, altura: 500 }, "esquerda"],
      ["rodapé", { x: 300, y: 150, largura: 400, altura: 500 }, "rodape"],
    ];
    for (const [nome, caixa, lado] of casos) expect(posicaoDoBalao(caixa, 200, janela).lado, nome).toBe(lado);
    // Centred on the box, kept 16 px inside the window.
    expect(posicaoDoBalao({ x: 0, y: 100, largura: 40, altura: 40 }, 200, janela)).toEqual({ x: 16, y: 154, lado: "abaixo" });
    expect(posicaoDoBalao({ x: 400, y: 100, largura: 200, altura: 40 }, 200, janela).x).toBe(320);
    // A narrow window: the balloon is the window less 32 px.
    expect(posicaoDoBalao(null, 100, { largura: 300, altura: 600 })).toEqual({ x: 16, y: 250, lado: "centro" });
  });
});
