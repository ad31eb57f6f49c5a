// What the browser smoke test puts in each page before the page's own scripts: the fake program side of the
// bridge, answering what `window.__respostas_falsas` scripts, reachable as `window.__ponte_falsa`.
import type { JanelaDaPonte } from "../src/ponte";
import { instalarPonteFalsa, type PonteFalsa, type RespostasFalsas } from "../src/teste/ponte_falsa";

const janela = window as unknown as JanelaDaPonte & { __respostas_falsas?: RespostasFalsas; __ponte_falsa?: PonteFalsa };
janela.__ponte_falsa = instalarPonteFalsa(janela, janela.__respostas_falsas ?? {});
