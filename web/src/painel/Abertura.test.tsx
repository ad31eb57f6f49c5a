import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Abertura, DURACAO_DA_ABERTURA_MS, SAIDA_DA_ABERTURA_MS } from "./Abertura";

let raiz: HTMLElement;
beforeEach(() => {
  vi.useFakeTimers();
  raiz = document.createElement("div");
  document.body.append(raiz);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  vi.useRealTimers();
});

describe("opening animation", () => {
  it("fades at its time, then tells the frame once the fade is over", () => {
    const fim = vi.fn();
    act(() => render(<Abertura cortada={false} aoTerminar={fim} />, raiz));
    act(() => void vi.advanceTimersByTime(DURACAO_DA_ABERTURA_MS - 1));
    expect(raiz.querySelector(".abertura.saindo")).toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(raiz.querySelector(".abertura.saindo")).not.toBeNull();
    act(() => void vi.advanceTimersByTime(SAIDA_DA_ABERTURA_MS - 1));
    expect(fim).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(fim).toHaveBeenCalledTimes(1);
  });

  it.each(["keydown", "mousedown"])("a %s starts the fade at once", (tipo) => {
    act(() => render(<Abertura cortada={false} aoTerminar={() => {}} />, raiz));
    act(() => void window.dispatchEvent(new Event(tipo)));
    expect(raiz.querySelector(".abertura.saindo")).not.toBeNull();
  });

  it("cut short, it shows nothing and ends at once", () => {
    const fim = vi.fn();
    act(() => render(<Abertura cortada aoTerminar={fim} />, raiz));
    expect(raiz.querySelector(".abertura")).toBeNull();
    expect(fim).toHaveBeenCalledTimes(1);
  });
});
