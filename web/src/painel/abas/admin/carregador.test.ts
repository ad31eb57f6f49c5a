import { describe, expect, it } from "vitest";
import { PAINEL_VAZIO } from "./amostra";
import { criarCarregador, type EstadoDoCarregamento, type Filtros } from "./carregador";
import type { PainelAdmin } from "./tipos";

// Calls that the test settles by hand, in any order.
function pendentes() {
  const chamadas: { filtros: Filtros; resolver: (r: PainelAdmin) => void; rejeitar: (m: unknown) => void }[] = [];
  const buscar = (filtros: Filtros) =>
    new Promise<PainelAdmin>((resolver, rejeitar) => chamadas.push({ filtros, resolver, rejeitar }));
  return { chamadas, buscar };
}

type Pendente = ReturnType<typeof pendentes>["chamadas"][number];

const painel = (contas: number): PainelAdmin => ({ ...PAINEL_VAZIO, resumo: { ...PAINEL_VAZIO.resumo, contas } });
const esvaziar = () => new Promise((pronto) => setTimeout(pronto, 0));

describe("criarCarregador", () => {
  it("a reply replaces the shown one, keeps it while a newer call runs, and clears the error", async () => {
    const { chamadas, buscar } = pendentes();
    const vistos: EstadoDoCarregamento[] = [];
    const c = criarCarregador(buscar, (e) => vistos.push(e));
    c.pedir({ dias: 30, busca: "" });
    expect(c.ler()).toEqual({ resposta: null, erro: "", carregando: true });
    chamadas[0]!.resolver(painel(1));
    await esvaziar();
    expect(c.ler()).toEqual({ resposta: painel(1), erro: "", carregando: false });
    c.pedir({ dias: 7, busca: "" });
    expect(c.ler()).toEqual({ resposta: painel(1), erro: "", carregando: true });
    expect(chamadas.map((x) => x.filtros)).toEqual([{ dias: 30, busca: "" }, { dias: 7, busca: "" }]);
  });

  it.each([
    ["the earlier reply arrives last", (a: Pendente, b: Pendente) => { b.resolver(painel(2)); a.resolver(painel(1)); }],
    ["the earlier call fails last", (a: Pendente, b: Pendente) => { b.resolver(painel(2)); a.rejeitar("o servidor recusou (500 Internal Server Error)"); }],
    ["the earlier reply arrives first", (a: Pendente, b: Pendente) => { a.resolver(painel(1)); b.resolver(painel(2)); }],
  ])("a superseded call is dropped: %s", async (_, ordem) => {
    const { chamadas, buscar } = pendentes();
    const c = criarCarregador(buscar, () => {});
    c.pedir({ dias: 30, busca: "" });
    c.pedir({ dias: 90, busca: "" });
    ordem(chamadas[0]!, chamadas[1]!);
    await esvaziar();
    expect(c.ler()).toEqual({ resposta: painel(2), erro: "", carregando: false });
  });

  it("a superseded success does not end the newer call's loading", async () => {
    const { chamadas, buscar } = pendentes();
    const c = criarCarregador(buscar, () => {});
    c.pedir({ dias: 30, busca: "" });
    c.pedir({ dias: 7, busca: "" });
    chamadas[0]!.resolver(painel(1));
    await esvaziar();
    expect(c.ler()).toEqual({ resposta: null, erro: "", carregando: true });
  });

  it("a failure keeps its message unchanged; a thrown error gives its message", async () => {
    const { chamadas, buscar } = pendentes();
    const c = criarCarregador(buscar, () => {});
    c.pedir({ dias: 30, busca: "" });
    chamadas[0]!.rejeitar("esta conta não é admin");
    await esvaziar();
    expect(c.ler()).toEqual({ resposta: null, erro: "esta conta não é admin", carregando: false });

    const d = criarCarregador(() => {
      throw new Error("quebrou");
    }, () => {});
    d.pedir({ dias: 30, busca: "" });
    await esvaziar();
    expect(d.ler().erro).toBe("quebrou");
  });

  it("after closing, nothing that arrives is taken and nothing new is asked", async () => {
    const { chamadas, buscar } = pendentes();
    let avisos = 0;
    const c = criarCarregador(buscar, () => avisos++);
    c.pedir({ dias: 30, busca: "" });
    c.encerrar();
    chamadas[0]!.resolver(painel(1));
    c.pedir({ dias: 7, busca: "" });
    await esvaziar();
    expect(chamadas).toHaveLength(1);
    expect(avisos).toBe(1);
    expect(c.ler().resposta).toBeNull();
  });
});
