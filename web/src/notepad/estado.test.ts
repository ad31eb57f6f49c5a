import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Nota } from "../comandos.gerado";
import { criarNotepad, type Servicos } from "./estado";

const nota = (id: string, p: Partial<Nota> = {}): Nota => ({ id, titulo: "", corpo: "", fixada: false, criada_em: "", atualizada_em: "", ...p });

function montar(lista: Nota[], salvar: Servicos["salvar"] = () => Promise.resolve(null)) {
  const salvas: Nota[][] = [];
  const bases: Nota[][] = [];
  const novas: string[][] = [];
  const np = criarNotepad({
    listar: () => Promise.resolve(lista),
    salvar: (l, partida) => {
      salvas.push(l);
      bases.push(partida.base);
      novas.push(partida.novas);
      return salvar(l, partida);
    },
    copiar: () => Promise.resolve(null),
    agora: () => new Date("2025-05-01T12:00:00.000Z"),
  });
  return { np, salvas, bases, novas };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("notepad state", () => {
  it("drops the echo of its own save and takes a different list", async () => {
    const { np, salvas } = montar([nota("a"), nota("b")]);
    await np.iniciar();
    np.editarTitulo("Novo");
    expect(salvas).toHaveLength(1);
    const enviada = JSON.parse(JSON.stringify(salvas[0]));
    const antes = np.loja.ler().notas;
    np.receber(enviada);
    expect(np.loja.ler().notas).toBe(antes);
    np.receber([nota("c")]);
    expect(np.loja.ler().notas.map((n) => n.id)).toEqual(["c"]);
    expect(np.loja.ler().selecionada).toBe("c");
  });

  it("saves the body 600 ms after the last keystroke, even with the page hidden", async () => {
    const { np, salvas } = montar([nota("a")]);
    await np.iniciar();
    np.editarCorpo("<p>o</p>");
    vi.advanceTimersByTime(300);
    np.editarCorpo("<p>oi</p>");
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
    vi.advanceTimersByTime(599);
    expect(salvas).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(salvas).toEqual([[nota("a", { corpo: "<p>oi</p>", atualizada_em: "2025-05-01T12:00:00.000Z" })]]);
  });

  it("a pending body goes to the note it was typed in, not the one selected next", async () => {
    const { np, salvas } = montar([nota("a"), nota("b")]);
    await np.iniciar();
    np.editarCorpo("<p>de a</p>");
    np.selecionar("b");
    vi.advanceTimersByTime(600);
    expect(salvas).toHaveLength(1);
    expect(salvas[0]!.find((n) => n.id === "a")!.corpo).toBe("<p>de a</p>");
    expect(salvas[0]!.find((n) => n.id === "b")!.corpo).toBe("");
  });

  it("a list arriving while a body save waits replaces the list, and the save lands on it", async () => {
    const { np, salvas } = montar([nota("a")]);
    await np.iniciar();
    np.editarCorpo("<p>de a</p>");
    np.receber([nota("c"), nota("a", { titulo: "Do painel" })]);
    expect(salvas).toHaveLength(0);
    expect(np.loja.ler().notas.map((n) => n.id)).toEqual(["c", "a"]);
    vi.advanceTimersByTime(600);
    expect(salvas).toEqual([[nota("c"), nota("a", { titulo: "Do painel", corpo: "<p>de a</p>", atualizada_em: "2025-05-01T12:00:00.000Z" })]]);
  });

  it("each save says the list it started from: the one read, then the one received", async () => {
    const lida = [nota("a", { corpo: "<p>x</p>" })];
    const { np, salvas, bases } = montar(lida);
    await np.iniciar();
    np.editarTitulo("T");
    const da_aba = [nota("a", { titulo: "T", corpo: "<p>x da aba</p>", atualizada_em: "2025-05-01T11:00:00.000Z" })];
    np.receber(da_aba);
    expect(np.loja.ler().notas).toEqual(da_aba);
    np.editarCorpo("<p>x da aba, e do bloco</p>");
    vi.advanceTimersByTime(600);
    expect(bases).toEqual([lida, da_aba]);
    expect(salvas[1]![0]!.corpo).toBe("<p>x da aba, e do bloco</p>");
  });

  it("a body of the open note arriving while typing here waits: the typing is saved at once over what it was typed on", async () => {
    const lida = [nota("a", { corpo: "<p>x</p>" })];
    const { np, salvas, bases } = montar(lida);
    await np.iniciar();
    np.editarCorpo("<p>x do bloco</p>");
    np.receber([nota("a", { corpo: "<p>x da aba</p>" })]);
    // Dropped: the program joins the two and sends the joined list to both pages.
    expect(salvas).toEqual([[nota("a", { corpo: "<p>x do bloco</p>", atualizada_em: "2025-05-01T12:00:00.000Z" })]]);
    expect(bases).toEqual([lida]);
    expect(np.loja.ler().notas[0]!.corpo).toBe("<p>x do bloco</p>");
    vi.advanceTimersByTime(600);
    expect(salvas).toHaveLength(1);
    const juntada = [nota("a", { corpo: "<p>x da aba do bloco</p>" })];
    np.receber(juntada);
    expect(np.loja.ler().notas).toEqual(juntada);
  });

  it("a save carries only what it changed from the list it started from: the notes changed, the ids made", async () => {
    const { np, bases, novas } = montar([nota("a"), nota("b", { corpo: "<p>b</p>" }), nota("c")]);
    await np.iniciar();
    np.selecionar("b");
    np.editarTitulo("B");
    const feita = np.nova();
    expect(bases).toEqual([[nota("b", { corpo: "<p>b</p>" })], []]);
    expect(novas).toEqual([[], [feita.id]]);
  });

  it("after a failed save the next one starts from that save's list, so the failed change goes with it", async () => {
    let falhar = true;
    const lida = [nota("a")];
    const { np, bases } = montar(lida, () => (falhar ? Promise.reject("disco cheio") : Promise.resolve(null)));
    await np.iniciar();
    np.editarTitulo("R");
    await vi.runAllTimersAsync();
    falhar = false;
    np.editarTitulo("Ro");
    await vi.runAllTimersAsync();
    np.editarTitulo("Rot");
    expect(bases.map((b) => b[0]!.titulo)).toEqual(["", "", "Ro"]);
  });

  it("deletes on a second click within 3000 ms; another note disarms the first", async () => {
    const { np, salvas } = montar([nota("a", { atualizada_em: "2" }), nota("b", { atualizada_em: "1" })]);
    await np.iniciar();
    np.clicarApagar("a");
    np.clicarApagar("b");
    np.clicarApagar("a");
    expect(salvas).toHaveLength(0);
    expect(np.loja.ler().armada).toBe("a");
    vi.advanceTimersByTime(3000);
    expect(np.loja.ler().armada).toBeNull();
    np.clicarApagar("a");
    vi.advanceTimersByTime(2999);
    np.clicarApagar("a");
    expect(salvas.at(-1)!.map((n) => n.id)).toEqual(["b"]);
    expect(np.loja.ler().selecionada).toBe("b");
  });

  it("a failed save keeps the text and says so until a save succeeds", async () => {
    let falhar = true;
    const { np } = montar([nota("a")], () => (falhar ? Promise.reject("disco cheio") : Promise.resolve(null)));
    await np.iniciar();
    np.editarTitulo("Roteiro");
    await vi.runAllTimersAsync();
    expect(np.loja.ler().naoSalvou).toBe(true);
    expect(np.loja.ler().notas[0]!.titulo).toBe("Roteiro");
    falhar = false;
    np.editarTitulo("Roteiro 2");
    await vi.runAllTimersAsync();
    expect(np.loja.ler().naoSalvou).toBe(false);
  });

  it("a new note goes first, is saved and selected", async () => {
    const { np, salvas } = montar([]);
    await np.iniciar();
    const n = np.nova();
    expect(salvas[0]).toEqual([n]);
    expect(np.loja.ler().selecionada).toBe(n.id);
  });
});
