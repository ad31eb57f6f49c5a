// The bridge's types follow the command table: tsc (npm test, the build) checks that each line marked as an
// expected error really is one, so a page cannot call a name or pass a key the native side lacks.
import { describe, expect, expectTypeOf, it } from "vitest";
import {
  COMANDOS,
  TOTAL_DE_COMANDOS,
  eComando,
  type Config,
  type ModoDoDitado,
  type Nota,
  type PainelAdmin,
  type ResultadoDe,
} from "./comandos.gerado";
import { criarPonte, type Ponte } from "./ponte";

// Never called: only compiled.
function soCompila(p: Ponte) {
  void p.chamar("ler_config", {} as Config);
  void p.chamar("tocar_som", null, { nome: "inicio" });
  void p.chamar("admin_painel", {} as PainelAdmin, { incluir: true, dias: 7 });
  void p.chamar("admin_painel", {} as PainelAdmin, { incluir: true, dias: 7, busca: null });
  // @ts-expect-error the dashboard's records are typed from the native ones: a sample of another shape
  void p.chamar("admin_painel", { linhas: [] }, { incluir: true, dias: 7 });
  void p.chamar("ler_atalhos", [{ gatilho: "pix", texto: "chave", ligado: true }]);
  // @ts-expect-error the area records are typed from the native ones too: a shortcut without its text
  void p.chamar("ler_atalhos", [{ gatilho: "pix", ligado: true }]);
  const estilo = { id: "e", nome: "E", instrucao: "", embutido: "sim", quando: "", aprendidos: [] };
  // @ts-expect-error a style list sent with a field of the wrong kind
  void p.chamar("salvar_estilos", null, { novos: [estilo] });
  const parado = { estado: "ocioso", texto: null, erro: null, ms: null, travado: false } as const;
  void p.chamar("estado_atual", parado);
  // @ts-expect-error a dictation's state is one of the native enum's texts
  void p.chamar("estado_atual", { ...parado, estado: "parado" });
  // @ts-expect-error the quota's optional fields are written as null, never left out
  void p.chamar("conta_cota", { usadas: 1, proximo_bloqueado: false });
  void p.chamar("ler_historico", [{ texto: "oi", ms: 1, em: 2 }]);
  void p.chamar("feedback_enviar", null, { texto: "ok", deOnde: "ajustes" });
  void p.invoke("front_montou");
  // @ts-expect-error a name the table does not have
  void p.invoke("ler_Config");
  // @ts-expect-error a key the command does not declare
  void p.chamar("tocar_som", null, { nome: "inicio", volume: 1 });
  // @ts-expect-error a missing key
  void p.chamar("copiar", null, {});
  // @ts-expect-error the arguments of a command that needs them
  void p.invoke("copiar");
  // @ts-expect-error a key of the wrong kind
  void p.chamar("mic_teste", null, { ligar: "true" });
  // @ts-expect-error a command without arguments takes none
  void p.invoke("ler_config", { x: 1 });
  // @ts-expect-error a sample of another shape than the result
  void p.chamar("aplicar_atalho", "sim", { combo: "Ctrl+Alt" });
  // The shell's facilities are entries of the same table, typed the same way.
  void p.shell("plugin:dialogo|salvar", { nome: "vozelo.png", filtros: [{ nome: "PNG", extensoes: ["png"] }] });
  void p.shell("plugin:loja|gravar", { chave: "aba", valor: { qualquer: 1 } });
  void p.invoke("plugin:app|versao");
  // @ts-expect-error a facility the table does not have
  void p.shell("plugin:janela|fechar");
  // @ts-expect-error a page command is not a facility of the shell
  void p.shell("ler_config");
  // @ts-expect-error a key of the wrong kind
  void p.shell("plugin:dialogo|salvar", { nome: 1 });
  // @ts-expect-error the key a facility needs
  void p.shell("plugin:atualizador|baixar_e_instalar", {});
}

// Never called: only compiled.
function eventos(p: Ponte) {
  p.ouvir("vozelo:nivel", (n) => expectTypeOf(n).toEqualTypeOf<number>());
  p.ouvir("vozelo:notas", (lista) => expectTypeOf(lista).toEqualTypeOf<Nota[]>());
  p.ouvir("vozelo:modo-do-ditado", (m) => expectTypeOf(m).toEqualTypeOf<ModoDoDitado | null>());
  p.ouvir("vozelo:estado", (e) => expectTypeOf(e.ms).toEqualTypeOf<number | null>());
  // @ts-expect-error a name the native side never sends
  p.ouvir("vozelo:Nivel", () => {});
  // @ts-expect-error a listener of another payload
  p.ouvir("vozelo:nivel", (t: string) => t);
}

// Never called: only compiled.
async function resultadosDoShell(p: Ponte) {
  expectTypeOf(await p.shell("plugin:inicio_automatico|ligado")).toEqualTypeOf<boolean>();
  expectTypeOf(await p.shell("plugin:dialogo|salvar")).toEqualTypeOf<string | null>();
  expectTypeOf(await p.shell("plugin:janela|ponteiro")).toEqualTypeOf<{ x: number; y: number; botao: boolean }>();
  // @ts-expect-error the shape needs its radius
  await p.shell("plugin:janela|forma", { x: 0, y: 0, largura: 1, altura: 1 });
}

describe("generated command module", () => {
  it("has the whole table, with the argument keys in declared order", () => {
    expect(Object.keys(COMANDOS)).toHaveLength(TOTAL_DE_COMANDOS);
    expect(Object.keys(COMANDOS).filter((n) => n.startsWith("plugin:"))).toHaveLength(20);
    expect(COMANDOS.feedback_enviar.argumentos.map((a) => a.chave)).toEqual(["nota", "texto", "deOnde"]);
    expect(COMANDOS.admin_painel).toEqual({
      execucao: "tarefa",
      argumentos: [
        { chave: "incluir", tipo: "flag", opcional: false },
        { chave: "dias", tipo: "i32", opcional: false },
        { chave: "busca", tipo: "texto", opcional: true },
      ],
    });
    expect(eComando("ler_config")).toBe(true);
    expect(eComando("toString")).toBe(false);
    expect(eComando("ler_Config")).toBe(false);
  });

  it("types each call's result from the table", () => {
    expectTypeOf<ResultadoDe<"aplicar_atalho">>().toEqualTypeOf<boolean>();
    expectTypeOf<ResultadoDe<"barra_fixar_posicao">>().toEqualTypeOf<[number, number] | null>();
    expectTypeOf(criarPonte({}, true).chamar("listar_microfones", [])).resolves.toEqualTypeOf<string[]>();
    expect(typeof soCompila).toBe("function");
    expect(typeof resultadosDoShell).toBe("function");
    expect(typeof eventos).toBe("function");
  });
});
