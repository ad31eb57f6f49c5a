import { describe, expect, it } from "vitest";
import {
  PEDIDO_DA_LISTA,
  dataDaNota,
  estadoInicialDasNovidades,
  notaDaVersao,
  paragrafos,
  passoDasNovidades,
  type CondicoesDasNovidades,
  type EfeitoDasNovidades,
  type EstadoDasNovidades,
  type EventoDasNovidades,
} from "./novidades";

const lista = [
  { versao: "1.1.0", data: "2026-12-10", texto: "Primeiro.\n\nSegundo." },
  { versao: "1.0.0", data: "2026-11-02", texto: "Antes." },
];
const atualizado: CondicoesDasNovidades = { versao: "1.1.0", configCarregada: true, notaVista: "1.0.0", onboardingVisto: true };

function rodar(passos: EventoDasNovidades[], inicial: EstadoDasNovidades = estadoInicialDasNovidades()) {
  let estado = inicial;
  const efeitos: EfeitoDasNovidades[] = [];
  for (const ev of passos) {
    const r = passoDasNovidades(estado, ev);
    estado = r.estado;
    efeitos.push(...r.efeitos);
  }
  return { estado, efeitos };
}

describe("release notes", () => {
  it("fetches only when the running version's note is unseen after the first run", () => {
    const casos: Array<[string, CondicoesDasNovidades, boolean]> = [
      ["atualizado", atualizado, true],
      ["versão desconhecida", { ...atualizado, versao: null }, false],
      ["config por carregar", { ...atualizado, configCarregada: false }, false],
      ["nota já vista", { ...atualizado, notaVista: "1.1.0" }, false],
      ["primeira execução", { ...atualizado, onboardingVisto: false }, false],
    ];
    for (const [nome, condicoes, busca] of casos)
      expect(rodar([{ tipo: "condicoes", condicoes }]).efeitos.length, nome).toBe(busca ? 1 : 0);
  });

  it("opens in new mode for the running version, and closing it stores nota_vista; full mode does not", () => {
    const buscou = rodar([{ tipo: "condicoes", condicoes: atualizado }]);
    const pedido = (buscou.efeitos[0] as { pedido: string }).pedido;
    const aberta = rodar([{ tipo: "resposta", pedido, lista }], buscou.estado);
    expect(aberta.estado.modo).toBe("nova");
    expect(paragrafos(notaDaVersao(aberta.estado)!.texto)).toEqual(["Primeiro.", "Segundo."]);
    expect(rodar([{ tipo: "fechar" }], aberta.estado).efeitos).toEqual([{ tipo: "salvar", campos: { nota_vista: "1.1.0" } }]);
    const completa = rodar([{ tipo: "ver_antes" }, { tipo: "fechar" }], aberta.estado);
    expect(completa.efeitos).toEqual([]);
    expect(completa.estado.modo).toBe("nenhum");
  });

  it("drops an answer that arrives after the conditions changed, and an empty one", () => {
    const buscou = rodar([{ tipo: "condicoes", condicoes: atualizado }]);
    const pedido = (buscou.efeitos[0] as { pedido: string }).pedido;
    const mudou = rodar(
      [{ tipo: "condicoes", condicoes: { ...atualizado, notaVista: "1.1.0" } }, { tipo: "resposta", pedido, lista }],
      buscou.estado,
    );
    expect(mudou.estado.modo).toBe("nenhum");
    expect(rodar([{ tipo: "resposta", pedido, lista: [] }], buscou.estado).estado).toMatchObject({ modo: "nenhum", lista: null });
  });

  it("the full list is fetched when the page holds none; an unreadable feed leaves it empty", () => {
    const r = rodar([{ tipo: "abrir_completa" }]);
    expect(r.efeitos).toEqual([{ tipo: "buscar", pedido: PEDIDO_DA_LISTA }]);
    expect(rodar([{ tipo: "resposta", pedido: PEDIDO_DA_LISTA, lista: [] }], r.estado).estado).toMatchObject({ modo: "completa", lista: [] });
    const comLista = rodar([{ tipo: "resposta", pedido: PEDIDO_DA_LISTA, lista }], r.estado).estado;
    expect(rodar([{ tipo: "fechar" }, { tipo: "abrir_completa" }], comLista).efeitos).toEqual([]);
  });

  it("after a failed load, opening the full list again asks the server again", () => {
    const falhou = rodar([{ tipo: "abrir_completa" }, { tipo: "resposta", pedido: PEDIDO_DA_LISTA, lista: [] }]).estado;
    const reaberta = rodar([{ tipo: "fechar" }, { tipo: "abrir_completa" }], falhou);
    expect(reaberta.efeitos).toEqual([{ tipo: "buscar", pedido: PEDIDO_DA_LISTA }]);
    expect(reaberta.estado).toMatchObject({ modo: "completa", lista: null }); // not the old failure while it loads
    expect(rodar([{ tipo: "resposta", pedido: PEDIDO_DA_LISTA, lista }], reaberta.estado).estado.lista).toEqual(lista);
  });

  it("writes dates as day and month, nothing when unreadable", () => {
    const casos: Array<[string, string]> = [
      ["2026-03-03", "3 de março"],
      ["2026-12-31", "31 de dezembro"],
      ["2026-02-30", ""],
      ["03/03/2026", ""],
      ["", ""],
    ];
    for (const [data, texto] of casos) expect(dataDaNota(data), data).toBe(texto);
  });
});
