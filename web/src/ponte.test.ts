import { describe, expect, it, vi } from "vitest";
import type { Config } from "./comandos.gerado";
import {
  criarPonte,
  FUNCAO_DE_EVENTO,
  NOME_DO_MANIPULADOR,
  TEXTO_FORA_DO_PROGRAMA,
  TEXTO_RESPOSTA_INVALIDA,
  type JanelaDaPonte,
} from "./ponte";

// A window with the program's message handler: each posted message is recorded and answered by `responder`.
function janelaDoPrograma(responder: (pedido: { cmd: string; args: unknown }) => unknown) {
  const enviados: string[] = [];
  const janela: JanelaDaPonte = {
    webkit: {
      messageHandlers: {
        [NOME_DO_MANIPULADOR]: {
          postMessage: (m: string) => {
            enviados.push(m);
            return responder(JSON.parse(m));
          },
        },
      },
    },
  };
  return { janela, enviados };
}

// What the native side does: call the global event function by its name.
const emitir = (janela: JanelaDaPonte, nome: string, dados: unknown) =>
  (janela as Record<string, (n: string, d: unknown) => void>)[FUNCAO_DE_EVENTO]!(nome, dados);

describe("invoke", () => {
  it("posts one JSON text with the name and the arguments", async () => {
    const { janela, enviados } = janelaDoPrograma(() => Promise.resolve('{"ok":null}'));
    const ponte = criarPonte(janela, false);
    await ponte.invoke("salvar_config", { nova: { tema: "claro" } as Config });
    await ponte.invoke("front_montou");
    expect(enviados).toEqual([
      '{"cmd":"salvar_config","args":{"nova":{"tema":"claro"}}}',
      '{"cmd":"front_montou","args":{}}',
    ]);
  });

  it.each([
    ['{"ok":null}', null],
    ['{"ok":false}', false],
    ['{"ok":0}', 0],
    ['{"ok":""}', ""],
    ['{"ok":{"tema":"claro","ancoras":[["a","b"]]}}', { tema: "claro", ancoras: [["a", "b"]] }],
    [{ ok: [1, 2] }, [1, 2]],
  ])("resolves with the value of the envelope %j", async (resposta, valor) => {
    const { janela } = janelaDoPrograma(() => Promise.resolve(resposta));
    await expect(criarPonte(janela, false).invoke("ler_config")).resolves.toEqual(valor);
  });

  it.each([
    "Command ler_confi not found",
    "invalid args `nova` for command `salvar_config`: command salvar_config missing required key nova",
    "Não deu pra salvar: “disco cheio” {0} \\ \n ✅",
    "",
  ])("rejects with the text of the envelope unchanged: %j", async (texto) => {
    const { janela } = janelaDoPrograma(() => Promise.resolve(JSON.stringify({ erro: texto })));
    await expect(criarPonte(janela, false).invoke("ler_config")).rejects.toBe(texto);
  });

  it.each([["não é json"], ['{"nada":1}'], ['{"erro":5}'], ["[1]"], ["null"], [42]])(
    "rejects a reply that is not an envelope (%j) with one fixed text",
    async (resposta) => {
      const { janela } = janelaDoPrograma(() => Promise.resolve(resposta));
      await expect(criarPonte(janela, false).invoke("ler_config")).rejects.toBe(TEXTO_RESPOSTA_INVALIDA);
    },
  );

  it("rejects with the message of a failed native reply, and when posting throws", async () => {
    const falha = janelaDoPrograma(() => Promise.reject(new Error("handler gone")));
    await expect(criarPonte(falha.janela, false).invoke("ler_config")).rejects.toBe("handler gone");
    const lanca = janelaDoPrograma(() => {
      throw new Error("postMessage: sem contexto");
    });
    await expect(criarPonte(lanca.janela, false).invoke("ler_config")).rejects.toBe("postMessage: sem contexto");
  });

  it("keeps each reply with its own call when they come back out of order", async () => {
    const pendentes: Array<(r: string) => void> = [];
    const { janela } = janelaDoPrograma(
      ({ cmd }) => new Promise<string>((r) => pendentes.push(() => r(JSON.stringify({ ok: cmd })))),
    );
    const ponte = criarPonte(janela, false);
    const lenta = ponte.invoke("conta_estado");
    const rapida = ponte.invoke("ler_config");
    await vi.waitFor(() => expect(pendentes).toHaveLength(2));
    pendentes[1]!("");
    await expect(rapida).resolves.toBe("ler_config");
    pendentes[0]!("");
    await expect(lenta).resolves.toBe("conta_estado");
  });

  it("outside the program rejects without posting anything", async () => {
    const ponte = criarPonte({}, true);
    expect(ponte.dentroDoPrograma()).toBe(false);
    await expect(ponte.invoke("ler_config")).rejects.toBe(TEXTO_FORA_DO_PROGRAMA);
  });
});

describe("chamar", () => {
  it("inside the program invokes, whatever the build, and ignores the sample", async () => {
    for (const desenvolvimento of [true, false]) {
      const { janela, enviados } = janelaDoPrograma(() => Promise.resolve('{"ok":"real"}'));
      await expect(criarPonte(janela, desenvolvimento).chamar("tocar_som", null, { nome: "a" })).resolves.toBe("real");
      expect(enviados).toEqual(['{"cmd":"tocar_som","args":{"nome":"a"}}']);
    }
  });

  it("outside the program resolves with the sample only in a development build", async () => {
    const amostra = { tema: "escuro" } as Config;
    await expect(criarPonte({}, true).chamar("ler_config", amostra)).resolves.toBe(amostra);
    await expect(criarPonte({}, false).chamar("ler_config", amostra)).rejects.toBe(TEXTO_FORA_DO_PROGRAMA);
  });
});

describe("events", () => {
  it("defines the global event function on the window", () => {
    const janela: JanelaDaPonte = {};
    criarPonte(janela, false);
    expect(typeof janela.__vozelo_evento).toBe("function");
  });

  it("delivers one event to every listener of its name and to no other", () => {
    const janela: JanelaDaPonte = {};
    const ponte = criarPonte(janela, false);
    const recebidos: string[] = [];
    ponte.ouvir("vozelo:notas", (d) => recebidos.push(`a:${JSON.stringify(d)}`));
    ponte.ouvir("vozelo:notas", (d) => recebidos.push(`b:${JSON.stringify(d)}`));
    ponte.ouvir("vozelo:cota", () => recebidos.push("cota"));
    emitir(janela, "vozelo:notas", [{ id: "1" }]);
    emitir(janela, "sem-ouvinte", null);
    expect(recebidos).toEqual(['a:[{"id":"1"}]', 'b:[{"id":"1"}]']);
  });

  it("a listener that throws does not stop the others", () => {
    const janela: JanelaDaPonte = {};
    const ponte = criarPonte(janela, false);
    const erro = vi.spyOn(console, "error").mockImplementation(() => {});
    const depois = vi.fn();
    ponte.ouvir("vozelo:estado", () => {
      throw new Error("quebrou");
    });
    ponte.ouvir("vozelo:estado", depois);
    emitir(janela, "vozelo:estado", { estado: "ocioso" });
    expect(depois).toHaveBeenCalledWith({ estado: "ocioso" });
    erro.mockRestore();
  });

  it("unsubscribing stops only that subscription, also during a delivery", () => {
    const janela: JanelaDaPonte = {};
    const ponte = criarPonte(janela, false);
    const fn = vi.fn();
    const sair1 = ponte.ouvir("vozelo:nivel", fn);
    ponte.ouvir("vozelo:nivel", fn);
    let sairDoSegundo: () => void = () => {};
    ponte.ouvir("vozelo:nivel", () => sairDoSegundo());
    const segundo = vi.fn();
    sairDoSegundo = ponte.ouvir("vozelo:nivel", segundo);

    emitir(janela, "vozelo:nivel", 0.5);
    expect(fn).toHaveBeenCalledTimes(2);
    expect(segundo).toHaveBeenCalledTimes(1);

    sair1();
    sair1();
    emitir(janela, "vozelo:nivel", 0.25);
    expect(fn).toHaveBeenCalledTimes(3);
    expect(segundo).toHaveBeenCalledTimes(1);
  });
});

describe("shell", () => {
  it("posts the facility's reserved name like a command and unwraps its answer", async () => {
    const { janela, enviados } = janelaDoPrograma((p) =>
      p.cmd === "plugin:dialogo|salvar" ? '{"ok":"/tmp/cartao.png"}' : '{"erro":"recusado"}',
    );
    const ponte = criarPonte(janela, true);
    await expect(ponte.shell("plugin:dialogo|salvar", { nome: "vozelo.png" })).resolves.toBe("/tmp/cartao.png");
    await expect(ponte.shell("plugin:processo|reiniciar")).rejects.toBe("recusado");
    expect(enviados).toEqual([
      '{"cmd":"plugin:dialogo|salvar","args":{"nome":"vozelo.png"}}',
      '{"cmd":"plugin:processo|reiniciar","args":{}}',
    ]);
  });

  it("rejects outside the program even in a development build", async () => {
    const ponte = criarPonte({}, true);
    await expect(ponte.shell("plugin:app|versao")).rejects.toBe(TEXTO_FORA_DO_PROGRAMA);
  });
});
