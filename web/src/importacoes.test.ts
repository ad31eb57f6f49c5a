// The page sources import each other without a circle, type-only imports included: a circle ties modules that
// then can only change together, and at run time it leaves one of them half-initialised when the other loads.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const RAIZ = resolve(__dirname);

function fontes(pasta: string): string[] {
  return readdirSync(pasta).flatMap((nome) => {
    const caminho = join(pasta, nome);
    if (statSync(caminho).isDirectory()) return fontes(caminho);
    return /\.tsx?$/.test(nome) && !/\.test\.tsx?$/.test(nome) ? [caminho] : [];
  });
}

function resolver(de: string, alvo: string): string | null {
  const base = resolve(dirname(de), alvo);
  for (const c of [base + ".ts", base + ".tsx", join(base, "index.ts"), join(base, "index.tsx")]) {
    try {
      if (statSync(c).isFile()) return c;
    } catch {
      // not this form of the name
    }
  }
  return null;
}

function importacoes(texto: string): string[] {
  return [...texto.matchAll(/^\s*(?:import|export)\b[^;]*?\bfrom\s+"(\.[^"]+)"/gm)].map((m) => m[1]);
}

function circulos(arestas: ReadonlyMap<string, readonly string[]>): string[][] {
  const achados: string[][] = [];
  const estado = new Map<string, "aberto" | "fechado">();
  const pilha: string[] = [];
  const visitar = (v: string) => {
    estado.set(v, "aberto");
    pilha.push(v);
    for (const w of arestas.get(v) ?? []) {
      if (estado.get(w) === "aberto") achados.push(pilha.slice(pilha.indexOf(w)));
      else if (!estado.has(w)) visitar(w);
    }
    pilha.pop();
    estado.set(v, "fechado");
  };
  for (const v of arestas.keys()) if (!estado.has(v)) visitar(v);
  return achados;
}

describe("imports of the page sources", () => {
  it("finds value, type-only and re-export imports, and a circle among them", () => {
    const texto = 'import { a } from "./a";\nimport type {\n  B,\n} from "../b";\nexport { c } from "./c";\nimport x from "preact";\n';
    expect(importacoes(texto)).toEqual(["./a", "../b", "./c"]);
    const arestas = new Map([
      ["a", ["b"]],
      ["b", ["c"]],
      ["c", ["a"]],
      ["d", ["a"]],
    ]);
    expect(circulos(arestas)).toEqual([["a", "b", "c"]]);
    expect(circulos(new Map([["a", ["b"]], ["b", []]]))).toEqual([]);
  });

  it("form no circle", () => {
    const arestas = new Map(
      fontes(RAIZ).map((f) => [
        relative(RAIZ, f),
        importacoes(readFileSync(f, "utf8")).flatMap((alvo) => {
          const r = resolver(f, alvo);
          return r ? [relative(RAIZ, r)] : [];
        }),
      ]),
    );
    expect(arestas.size).toBeGreaterThan(50);
    expect(circulos(arestas).map((c) => c.join(" -> "))).toEqual([]);
  });
});
