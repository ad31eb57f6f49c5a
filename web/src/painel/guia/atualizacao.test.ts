import { describe, expect, it } from "vitest";
import {
  ESPERA_DA_PRIMEIRA,
  INTERVALO_DAS_VERIFICACOES,
  chipDaAtualizacao,
  estadoInicialDaAtualizacao,
  passoDaAtualizacao,
  type EfeitoDaAtualizacao,
  type EstadoDaAtualizacao,
  type EventoDaAtualizacao,
} from "./atualizacao";

const nova = { versao: "2.0.0", notas: "Correções." };

function rodar(passos: Array<[number, EventoDaAtualizacao]>, inicial: EstadoDaAtualizacao = estadoInicialDaAtualizacao()) {
  let estado = inicial;
  const efeitos: EfeitoDaAtualizacao[] = [];
  for (const [agora, ev] of passos) {
    const r = passoDaAtualizacao(estado, ev, agora);
    estado = r.estado;
    efeitos.push(...r.efeitos);
  }
  return { estado, efeitos };
}

describe("update chip", () => {
  it("checks 8 s after the load and installs at once what it finds; a failed first check is silent", () => {
    const r = rodar([
      [0, { tipo: "carregou" }],
      [ESPERA_DA_PRIMEIRA - 1, { tipo: "tempo" }],
      [ESPERA_DA_PRIMEIRA, { tipo: "tempo" }],
    ]);
    expect(r.efeitos).toEqual([{ tipo: "verificar", motivo: "inicio" }]);
    const achou = rodar([[8_100, { tipo: "verificado", motivo: "inicio", atualizacao: nova }]], r.estado);
    expect(achou.efeitos).toEqual([{ tipo: "instalar", versao: "2.0.0" }]);
    expect(chipDaAtualizacao(achou.estado)).toEqual({ rotulo: "Atualizando o Vozelo…", botao: null, dica: null, desativado: true });
    const pronta = rodar([[9_000, { tipo: "instalada" }]], achou.estado);
    expect(pronta.efeitos).toEqual([{ tipo: "reiniciar" }]);
    expect(chipDaAtualizacao(pronta.estado)?.rotulo).toBe("Instalando… o app reabre sozinho");
    expect(chipDaAtualizacao(rodar([[8_100, { tipo: "verificado", motivo: "inicio", atualizacao: null }]], r.estado).estado)).toBeNull();
  });

  it("every two hours, while nothing is pending, offers what it finds on the chip", () => {
    const duas = INTERVALO_DAS_VERIFICACOES;
    const r = rodar([
      [0, { tipo: "carregou" }],
      [duas, { tipo: "tempo" }],
      [duas + 1, { tipo: "verificado", motivo: "periodica", atualizacao: nova }],
      [2 * duas, { tipo: "tempo" }],
    ]);
    expect(r.efeitos).toEqual([
      { tipo: "verificar", motivo: "inicio" },
      { tipo: "verificar", motivo: "periodica" },
    ]);
    expect(chipDaAtualizacao(r.estado)).toEqual({ rotulo: "Versão 2.0.0 pronta", botao: "Atualizar", dica: "Correções.", desativado: false });
    expect(rodar([[2 * duas + 5, { tipo: "clique" }]], r.estado).efeitos).toEqual([{ tipo: "instalar", versao: "2.0.0" }]);
  });

  it("a failure is logged and retried once; failing again shows \"Não consegui atualizar\"", () => {
    const oferecida = rodar([[0, { tipo: "verificado", motivo: "periodica", atualizacao: nova }]]).estado;
    const r = rodar(
      [
        [1, { tipo: "clique" }],
        [2, { tipo: "falhou", erro: "o download falhou" }],
        [3, { tipo: "verificado", motivo: "repeticao", atualizacao: nova }],
        [4, { tipo: "falhou", erro: "o pacote veio incompleto" }],
      ],
      oferecida,
    );
    expect(r.efeitos).toEqual([
      { tipo: "instalar", versao: "2.0.0" },
      { tipo: "anotar", texto: "atualização para 2.0.0 falhou: o download falhou" },
      { tipo: "verificar", motivo: "repeticao" },
      { tipo: "instalar", versao: "2.0.0" },
      { tipo: "anotar", texto: "atualização para 2.0.0 falhou: o pacote veio incompleto" },
    ]);
    expect(chipDaAtualizacao(r.estado)).toEqual({ rotulo: "Não consegui atualizar", botao: "Tentar de novo", dica: null, desativado: false });
    // "Tentar de novo" installs again, not as the retry: one more failure retries once more.
    const outra = rodar([[5, { tipo: "clique" }], [6, { tipo: "falhou", erro: "x" }]], r.estado);
    expect(outra.efeitos.at(-1)).toEqual({ tipo: "verificar", motivo: "repeticao" });
  });

  it("an installation the system updates is never downloaded; the chip says so", () => {
    const doSistema = { ...nova, pelo_sistema: true };
    for (const motivo of ["inicio", "periodica"] as const) {
      const r = rodar([[0, { tipo: "verificado", motivo, atualizacao: doSistema }], [1, { tipo: "clique" }]]);
      expect(r.efeitos, motivo).toEqual([]);
      expect(chipDaAtualizacao(r.estado), motivo).toEqual({
        rotulo: "Versão 2.0.0 pelo sistema",
        botao: null,
        dica: "Esta instalação do Vozelo é atualizada pelo sistema: instale a nova versão pelo gerenciador de pacotes.",
        desativado: true,
      });
    }
  });

  it("a retry whose check finds nothing shows the failure", () => {
    const baixando = rodar([[0, { tipo: "verificado", motivo: "inicio", atualizacao: nova }], [1, { tipo: "falhou", erro: "x" }]]).estado;
    expect(chipDaAtualizacao(rodar([[2, { tipo: "verificado", motivo: "repeticao", atualizacao: null }]], baixando).estado)?.rotulo).toBe(
      "Não consegui atualizar",
    );
  });
});
