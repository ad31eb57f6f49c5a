// The typing effect on a fake clock: one character per interval, or the whole text with reduced motion.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { Digitando } from "./Onboarding";

let raiz: HTMLElement;
beforeEach(() => {
  raiz = document.createElement("div");
  document.body.append(raiz);
  vi.useFakeTimers();
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const movimento = (reduzido: boolean) => vi.stubGlobal("matchMedia", (q: string) => ({ matches: reduzido && q.includes("reduce") }));

it("reveals one character every 1000 / length ms, or all at once with reduced motion", async () => {
  movimento(false);
  const texto = "Você está pronto."; // 17 characters: one every 1000 / 17 ms, held to 40
  await act(() => render(<Digitando texto={texto} />, raiz));
  expect(raiz.textContent).toBe("");
  await act(() => {
    vi.advanceTimersByTime(40 * 5);
  });
  expect(raiz.textContent).toBe("Você ");
  await act(() => {
    vi.advanceTimersByTime(40 * 20);
  });
  expect(raiz.textContent).toBe(texto);

  render(null, raiz);
  movimento(true);
  await act(() => render(<Digitando texto={texto} />, raiz));
  expect(raiz.textContent).toBe(texto);
});
