import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { esperarOTexto } from "./colagem";

// The field the paste test watches: a text that arrives is seen at once, one that never comes is given up
// after the wait, and a reply that says nothing was sent stops the watch.
describe("esperarOTexto", () => {
  let campo: HTMLInputElement;
  beforeEach(() => {
    vi.useFakeTimers();
    campo = document.createElement("input");
    document.body.append(campo);
  });
  afterEach(() => {
    campo.remove();
    vi.useRealTimers();
  });
  const digitar = (valor: string) => {
    campo.value = valor;
    campo.dispatchEvent(new Event("input"));
  };

  it.each([
    { caso: "arrives", antes: ["Vozelo funcionando."], depois: 0, cancelar: false, fim: true as boolean | null },
    { caso: "arrives whole after a first piece", antes: ["Vozelo", "Vozelo funcionando."], depois: 0, cancelar: false, fim: true },
    { caso: "never arrives", antes: ["outra coisa"], depois: 2000, cancelar: false, fim: false },
    { caso: "still waiting just before the end", antes: [], depois: 1999, cancelar: false, fim: null },
    { caso: "cancelled", antes: [], depois: 0, cancelar: true, fim: false },
  ])("$caso", async ({ antes, depois, cancelar, fim }) => {
    const espera = esperarOTexto(campo, "Vozelo funcionando.", 2000);
    let visto: boolean | null = null;
    void espera.chegou.then((v) => (visto = v));
    for (const v of antes) digitar(v);
    if (cancelar) espera.cancelar();
    await vi.advanceTimersByTimeAsync(depois);
    expect(visto).toBe(fim);
    // Nothing listens once it ended: a later text changes nothing.
    digitar("Vozelo funcionando.");
    await vi.advanceTimersByTimeAsync(0);
    if (fim !== null) expect(visto).toBe(fim);
  });
});
