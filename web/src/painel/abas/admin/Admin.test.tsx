import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import amostra from "../../../../../tests/dados/painel_admin.json";
import { instalarPonteFalsa, type PonteFalsa } from "../../../teste/ponte_falsa";
import { AbaAdmin, Admin, buscarPainel } from "./Admin";
import { PAINEL_VAZIO } from "./amostra";
import type { Filtros } from "./carregador";
import type { PainelAdmin } from "./tipos";

const painel = amostra as PainelAdmin;
const relogio = () => new Date("2026-09-05T12:00:00Z");

let raiz: HTMLElement;
beforeEach(() => {
  raiz = document.createElement("div");
  document.body.append(raiz);
});
afterEach(() => {
  act(() => render(null, raiz));
  raiz.remove();
});

const esvaziar = () => act(() => new Promise<void>((pronto) => setTimeout(pronto, 0)));

// A dashboard road that records its calls; each is settled by the test.
function roteiro() {
  const pedidos: { filtros: Filtros; resolver: (r: PainelAdmin) => void; rejeitar: (m: string) => void }[] = [];
  const buscar = (filtros: Filtros) =>
    new Promise<PainelAdmin>((resolver, rejeitar) => pedidos.push({ filtros, resolver, rejeitar }));
  return { pedidos, buscar };
}

async function montar() {
  const r = roteiro();
  act(() => render(<AbaAdmin buscar={r.buscar} relogio={relogio} />, raiz));
  r.pedidos[0]!.resolver(painel);
  await esvaziar();
  return r;
}

const janela = (n: number) => [...raiz.querySelectorAll<HTMLButtonElement>(".janela")].find((b) => b.textContent === `${n} dias`)!;
const busca = () => raiz.querySelector<HTMLInputElement>(".busca")!;
const digitar = (texto: string) =>
  act(() => {
    busca().value = texto;
    busca().dispatchEvent(new Event("input", { bubbles: true }));
  });
const teclar = (tecla: string) => act(() => void busca().dispatchEvent(new KeyboardEvent("keydown", { key: tecla, bubbles: true })));

describe("AbaAdmin", () => {
  it("shows nothing before the first reply, then every section in order", async () => {
    const r = roteiro();
    act(() => render(<AbaAdmin buscar={r.buscar} relogio={relogio} />, raiz));
    expect(r.pedidos.map((p) => p.filtros)).toEqual([{ dias: 30, busca: "" }]);
    expect(raiz.querySelector(".filtros")).toBeNull();
    r.pedidos[0]!.resolver(painel);
    await esvaziar();
    expect([...raiz.querySelectorAll(".secao-titulo")].map((h) => h.textContent)).toEqual([
      "Agora",
      "O que estão dizendo",
      "Funil",
      "Dia a dia",
      "De onde vem",
      "Por peça",
      "Celular ou computador",
      "Uso por dia",
      "Pessoas",
    ]);
    expect(janela(30).classList.contains("ativa")).toBe(true);
    expect(raiz.querySelector(".atualizando")).toBeNull();
    expect([...raiz.querySelectorAll(".alerta")].map((a) => a.textContent)).toEqual([
      "A limpeza desceu de degrau hoje. Abra a escada aqui embaixo pra ver onde parou.",
    ]);
    expect(raiz.querySelector<HTMLDetailsElement>("details.escada")!.open).toBe(false);
  });

  it("the active window's button makes no call; 7 and then 30 again make two", async () => {
    const r = await montar();
    act(() => janela(30).click());
    expect(r.pedidos).toHaveLength(1);
    act(() => janela(7).click());
    expect(raiz.querySelector(".atualizando")?.textContent).toBe("atualizando");
    act(() => janela(30).click());
    expect(r.pedidos.map((p) => p.filtros.dias)).toEqual([30, 7, 30]);
  });

  it("the search applies on Enter or on leaving the field, trimmed, and only when it changes", async () => {
    const r = await montar();
    digitar("  ana@exemplo.com ");
    expect(r.pedidos).toHaveLength(1);
    teclar("Enter");
    expect(r.pedidos.at(-1)!.filtros).toEqual({ dias: 30, busca: "ana@exemplo.com" });
    teclar("Enter");
    act(() => void busca().dispatchEvent(new FocusEvent("blur")));
    expect(r.pedidos).toHaveLength(2);
    digitar("");
    act(() => void busca().dispatchEvent(new FocusEvent("blur")));
    expect(r.pedidos.at(-1)!.filtros).toEqual({ dias: 30, busca: "" });
    expect(r.pedidos).toHaveLength(3);
  });

  it("a failure replaces the whole tab with its message, unchanged", async () => {
    const r = await montar();
    act(() => janela(90).click());
    r.pedidos[1]!.rejeitar("esta conta não é admin");
    await esvaziar();
    expect(raiz.querySelector(".entrar-erro")?.textContent).toBe("esta conta não é admin");
    expect(raiz.querySelector(".filtros, .secao, button, input")).toBeNull();
  });

  it("feedback and people rows with missing values", async () => {
    await montar();
    const itens = [...raiz.querySelectorAll(".feedback")];
    expect(itens.map((i) => i.querySelector(".estrelas")?.textContent ?? null)).toEqual(["★★★★★", "★★★★★", null]);
    expect(itens[1]!.querySelector(".estrelas")!.classList.contains("alerta-cor")).toBe(true);
    expect(itens.map((i) => i.querySelector(".feedback-email")!.textContent)).toEqual([
      "carla<img src=x onerror=alert(1)>@exemplo.com",
      "conta apagada",
      "davi@exemplo.com",
    ]);
    expect(itens.map((i) => i.querySelector(".feedback-texto") !== null)).toEqual([true, false, true]);
    expect(itens[0]!.querySelector(".feedback-quando")!.textContent).toMatch(/^\d\d\/\d\d · 0\.9\.1 · pelo convite$/);
    expect(raiz.querySelector(".feedbacks .media")?.textContent).toBe("média 3.5 de 5");
    expect(raiz.querySelector(".feedbacks .secao-nota")?.textContent).toBe("3 respostas, 2 nos últimos 7 dias.");
    const bruno = [...raiz.querySelectorAll(".pessoas tbody tr")][1]!;
    expect([...bruno.children].map((c) => c.textContent)).toEqual(["bruno@exemplo.com", "03/09", "0", "0", "nunca ditou", "sem origem"]);
  });

  it("a summary without an average shows none; empty lists show their empty states", async () => {
    const r = roteiro();
    act(() => render(<AbaAdmin buscar={r.buscar} relogio={relogio} />, raiz));
    r.pedidos[0]!.resolver({ ...PAINEL_VAZIO, feedback_resumo: { total: 1, media: null, ultimos_7: 0, com_texto: 0 } });
    await esvaziar();
    expect(raiz.querySelector(".feedbacks .media")).toBeNull();
    expect(raiz.querySelector(".feedbacks .secao-nota")?.textContent).toBe("1 resposta, 0 nos últimos 7 dias.");
    expect([...raiz.querySelectorAll(".vazio-titulo")].map((v) => v.textContent)).toEqual([
      "Nada ainda",
      "Sem visitas ainda",
      "Nenhuma origem registrada ainda",
      "Nenhum link carimbado ainda",
      "Nenhuma visita medida no período",
      "Ninguém ditou no período",
      "Nenhuma conta por aqui",
    ]);
    expect(raiz.querySelector(".escada, .alerta")).toBeNull();
  });

  it("every row text is rendered as text", async () => {
    await montar();
    expect(raiz.querySelector("img")).toBeNull();
    expect(raiz.textContent).toContain("Adorei! <img src=x onerror=alert(1)>");
    expect(raiz.textContent).toContain("ana<img src=x onerror=alert(1)>@exemplo.com");
  });

  it("leaving the tab drops a reply still on its way", async () => {
    const r = await montar();
    act(() => janela(7).click());
    act(() => render(null, raiz));
    r.pedidos[1]!.resolver({ ...painel, feedbacks: [] });
    await esvaziar();
    expect(raiz.innerHTML).toBe("");
  });
});

describe("buscarPainel", () => {
  let ponte: PonteFalsa;
  afterEach(() => ponte?.desinstalar());

  it("asks admin_painel with the admins included, and null for an empty search", async () => {
    ponte = instalarPonteFalsa(globalThis as never, { admin_painel: painel });
    await buscarPainel({ dias: 90, busca: "" });
    await buscarPainel({ dias: 7, busca: "bia" });
    expect(ponte.chamadasDe("admin_painel")).toEqual([
      { incluir: true, dias: 90, busca: null },
      { incluir: true, dias: 7, busca: "bia" },
    ]);
  });

  it("outside the program a development build shows the sample dashboard", async () => {
    act(() => render(<Admin />, raiz));
    await esvaziar();
    await esvaziar();
    expect(raiz.querySelector(".cartao-valor")?.textContent).toBe("1.284");
  });
});
