// The settings modal ("Configurações"): "Geral" (account, dictation, floating bar, feedback, presentation,
// data) and "Dados e privacidade". Options marked "at once" go through `salvarAgora`; the others stay in the
// copy (`editarConfig`) until "Salvar". The hotkey capture takes every key of the window while it runs.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { useLoja } from "../../loja";
import type { Config } from "../../comandos.gerado";
import { usePainel } from "../contexto";
import { textoDoErro } from "../controle";
import type { LojaDoPainel, SecaoDosAjustes } from "../estado";
import { esquecerOsTours } from "../guia/Tour";
import { ListaDeEscolha } from "../ListaDeEscolha";
import { NomeDoProduto } from "../Marca";
import { useModal } from "../modais";
import { nomeDoSistema } from "../sistema";
import { partesDoAtalho } from "../Teclas";
import { avisoDaCombinacao, avisoDaRecusa, capturaVazia, descer, nomeDaTecla, ordenar, subir, type AlvoDaCaptura, type Captura } from "./captura";
import { ESPERA_DA_COLAGEM, TEXTO_DE_TESTE, deuCerto, esperarOTexto, textoDaColagem, type ResultadoDaColagem } from "./colagem";
import { Feedback } from "./Feedback";

const SALVO_MS = 2200;

function Chave({ ligada, aoMudar, desabilitada, rotulo }: { ligada: boolean; aoMudar(v: boolean): void; desabilitada?: boolean; rotulo: string }) {
  return (
    <label class={desabilitada ? "opcao desabilitada" : "opcao"}>
      <span class="opcao-rotulo">{rotulo}</span>
      <input type="checkbox" class="chave" role="switch" checked={ligada} disabled={desabilitada}
        onChange={(e) => aoMudar((e.currentTarget as HTMLInputElement).checked)} />
    </label>
  );
}

const comoTeclas = (combo: string) => partesDoAtalho(combo).join(" + ");

function Geral({ loja, config }: { loja: LojaDoPainel; config: Config }) {
  const painel = usePainel();
  const conta = useLoja(loja, (e) => e.conta);
  const microfones = useLoja(loja, (e) => e.microfones);
  const ancoras = useLoja(loja, (e) => e.ancoras);
  const inicioAutomatico = useLoja(loja, (e) => e.inicioAutomatico);
  const bandeja = useLoja(loja, (e) => e.bandeja);
  const [salvo, definirSalvo] = useState(false);
  const [captura, definirCaptura] = useState<{ alvo: AlvoDaCaptura; c: Captura } | null>(null);
  const [aviso, definirAviso] = useState("");
  const [posicionando, definirPosicionando] = useState(false);
  const [erro, definirErro] = useState("");
  const [colagem, definirColagem] = useState<ResultadoDaColagem | null>(null);
  const campoDaColagem = useRef<HTMLInputElement>(null);
  const timerSalvo = useRef<ReturnType<typeof setTimeout> | null>(null);
  const sistema = nomeDoSistema();
  useEffect(() => () => void (timerSalvo.current && clearTimeout(timerSalvo.current)), []);

  const terminarCaptura = async (alvo: AlvoDaCaptura, combo: string) => {
    const recusa = avisoDaCombinacao(alvo, combo);
    if (recusa) {
      definirAviso(recusa);
      return;
    }
    // A combination in force is stored at once, as the next start will apply what is stored; when the
    // settings cannot be written, the stored one is put back in force.
    const chave = alvo === "modo" ? "atalho_modo" : "atalho";
    const aplicar = (c: string) => painel.chamar(alvo === "modo" ? "aplicar_atalho_modo" : "aplicar_atalho", { combo: c });
    const guardado = loja.ler().config?.[chave] ?? "";
    try {
      if (await aplicar(combo)) {
        definirAviso("");
        const mudanca: Partial<Config> = alvo === "modo" ? { atalho_modo: combo } : { atalho: combo };
        if (!(await painel.salvarAgora(mudanca))) await aplicar(guardado).catch(() => false);
      } else definirAviso(avisoDaRecusa(alvo, combo));
    } catch (e) {
      definirAviso(textoDoErro(e));
    }
  };

  // While capturing, every key of the window comes here first and does nothing else. The capture lives in
  // a ref as well, so keys that arrive before the next render see every key before them.
  const capturaAgora = useRef<{ alvo: AlvoDaCaptura; c: Captura } | null>(null);
  const mudarCaptura = (c: { alvo: AlvoDaCaptura; c: Captura } | null) => {
    capturaAgora.current = c;
    definirCaptura(c);
  };
  const capturando = captura !== null;
  // The keys the capture saw go down and not yet up: their releases (and repeats) after the capture ended
  // still belong to it, so a Space or Enter let go afterwards presses no button.
  const aindaDescidas = useRef(new Set<string>());
  useEffect(() => {
    const engolir = (ev: KeyboardEvent) => {
      if (capturaAgora.current || !aindaDescidas.current.has(ev.code)) return;
      if (ev.type === "keydown" && !ev.repeat) {
        aindaDescidas.current.delete(ev.code);
        return;
      }
      ev.preventDefault();
      ev.stopImmediatePropagation();
      if (ev.type === "keyup") aindaDescidas.current.delete(ev.code);
    };
    const esquecer = () => aindaDescidas.current.clear();
    window.addEventListener("keydown", engolir, true);
    window.addEventListener("keyup", engolir, true);
    window.addEventListener("blur", esquecer);
    return () => {
      window.removeEventListener("keydown", engolir, true);
      window.removeEventListener("keyup", engolir, true);
      window.removeEventListener("blur", esquecer);
    };
  }, []);
  // Listening starts with the render that shows "Pressione as teclas...", not after the next paint: a key
  // pressed as soon as the prompt shows must not be lost. Meanwhile the hotkeys only listen too, so holding
  // the current one to show a new combination dictates nothing; they come back when the capture ends (the
  // program also gives them back when the window loses the focus, and takes them again when it returns).
  useLayoutEffect(() => {
    if (!capturando) return;
    const suspender = (suspender: boolean) => void painel.chamar("suspender_atalhos", { suspender }).catch(() => {});
    suspender(true);
    const voltou = () => suspender(true);
    const baixo = (ev: KeyboardEvent) => {
      ev.preventDefault();
      ev.stopImmediatePropagation();
      const atual = capturaAgora.current;
      if (ev.repeat || !atual) return;
      if (ev.key === "Escape") {
        mudarCaptura(null);
        return;
      }
      aindaDescidas.current.add(ev.code);
      const nome = nomeDaTecla(ev.key, ev.code);
      if (nome) mudarCaptura({ ...atual, c: descer(atual.c, nome) });
    };
    const cima = (ev: KeyboardEvent) => {
      ev.preventDefault();
      ev.stopImmediatePropagation();
      aindaDescidas.current.delete(ev.code);
      const atual = capturaAgora.current;
      const nome = nomeDaTecla(ev.key, ev.code);
      if (!nome || !atual) return;
      const { captura: c, fim } = subir(atual.c, nome);
      if (fim !== null) {
        mudarCaptura(null);
        void terminarCaptura(atual.alvo, fim);
      } else mudarCaptura({ ...atual, c });
    };
    window.addEventListener("keydown", baixo, true);
    window.addEventListener("keyup", cima, true);
    window.addEventListener("focus", voltou);
    return () => {
      window.removeEventListener("keydown", baixo, true);
      window.removeEventListener("keyup", cima, true);
      window.removeEventListener("focus", voltou);
      suspender(false);
    };
  }, [capturando]);

  const capturar = (alvo: AlvoDaCaptura) => {
    definirAviso("");
    mudarCaptura({ alvo, c: capturaVazia() });
  };
  const botaoDeAtalho = (alvo: AlvoDaCaptura, combo: string, vazio: string) => {
    const ativa = captura?.alvo === alvo;
    const mostrado = ativa ? (captura.c.seguradas.length ? ordenar(captura.c.seguradas).join(" + ") : "Pressione as teclas...") : combo ? comoTeclas(combo) : vazio;
    return (
      <button type="button" class={ativa ? "botao-atalho capturando" : "botao-atalho"} data-alvo={alvo} onClick={() => capturar(alvo)}>
        {mostrado}
      </button>
    );
  };
  const notaDeCaptura = "Segure a combinação que você quer. Solta e ela é gravada. Esc cancela.";

  const salvar = async () => {
    definirErro("");
    const ok = await painel.salvarAjustes();
    if (!ok) return;
    definirSalvo(true);
    if (timerSalvo.current) clearTimeout(timerSalvo.current);
    timerSalvo.current = setTimeout(() => definirSalvo(false), SALVO_MS);
  };

  // A refusal is said under the switch (the demonstration build refuses it, saying what it is for).
  const [recusaDoInicio, definirRecusaDoInicio] = useState("");
  const trocarInicio = async (ligar: boolean) => {
    definirRecusaDoInicio("");
    try {
      await painel.casca.ligarInicioAutomatico(ligar);
      loja.definir({ inicioAutomatico: ligar });
    } catch (e) {
      definirRecusaDoInicio(textoDoErro(e));
      const agora = await painel.casca.inicioAutomaticoLigado().catch(() => false);
      loja.definir({ inicioAutomatico: agora });
    }
  };

  const ajustarBarra = async (ligar: boolean) => {
    try {
      await painel.chamar("barra_ajustar", { ligar });
      definirPosicionando(ligar);
    } catch (e) {
      definirErro(textoDoErro(e));
    }
  };
  const fixarBarra = async () => {
    try {
      const pos = await painel.chamar("barra_fixar_posicao");
      await painel.chamar("barra_ajustar", { ligar: false });
      definirPosicionando(false);
      // The program has stored the position already: read it back rather than keep it as an edit.
      if (pos) await painel.relerConfig();
    } catch (e) {
      definirErro(textoDoErro(e));
    }
  };

  // The test pastes into the field below the buttons, which takes the focus first: the settings are the
  // window in front when the button is pressed.
  const testarColagem = async () => {
    const campo = campoDaColagem.current;
    if (!campo || colagem?.fase === "colando") return;
    campo.value = "";
    campo.focus();
    definirColagem({ fase: "colando" });
    const espera = esperarOTexto(campo, TEXTO_DE_TESTE, ESPERA_DA_COLAGEM);
    try {
      const colou = await painel.chamar("testar_colagem", { t: TEXTO_DE_TESTE });
      if (!colou) espera.cancelar();
      definirColagem({ fase: !colou ? "sem_destino" : (await espera.chegou) ? "chegou" : "nao_chegou" });
    } catch (e) {
      espera.cancelar();
      definirColagem({ fase: "falhou", erro: textoDoErro(e) });
    }
  };
  const limparHistorico = () => painel.limparHistorico().catch((e) => definirErro(textoDoErro(e)));

  const barraDesligada = !config.barra_ligada;
  return (
    <div class="secao-geral">
      <section class="grupo-de-ajustes">
        <h3>Conta</h3>
        <p class="nota">A cota de palavras vale pra sua conta, não pra este computador.</p>
        <div class="linha-de-conta">
          <span>Entrou como <b>{conta?.email ?? ""}</b></span>
          <button type="button" class="botao" onClick={() => void painel.sair().catch(() => {})}>Sair desta conta</button>
        </div>
        <p class="nota">Sair não apaga nada: seus ditados, dicionário e estilos ficam nesta máquina.</p>
      </section>

      <section class="grupo-de-ajustes">
        <h3>Ditado</h3>
        <div class="opcao">
          <span class="opcao-rotulo">Tecla de fala</span>
          {botaoDeAtalho("fala", config.atalho, "")}
        </div>
        <p class="nota">{captura?.alvo === "fala" ? notaDeCaptura : "Clica e aperta a combinação. Vale só modificador, tipo Win + Alt."}</p>
        {aviso && <p class="aviso" role="alert">{aviso}</p>}
        <div class="opcao">
          <span class="opcao-rotulo">Trocar de modo</span>
          <span class="com-tirar">
            {botaoDeAtalho("modo", config.atalho_modo, "Sem atalho")}
            {config.atalho_modo && !captura && (
              <button type="button" class="botao pequeno" onClick={() => void painel.salvarAgora({ atalho_modo: "" })}>Tirar</button>
            )}
          </span>
        </div>
        <p class="nota">
          {captura?.alvo === "modo"
            ? notaDeCaptura
            : "Passa pro próximo modo sem abrir o app. Precisa de Ctrl, Alt, Shift ou Win junto, e não pode ser igual à tecla de fala."}
        </p>
        <Chave rotulo="Limpar com IA (pontuação, parágrafo, tira hesitação)" ligada={config.limpeza_ligada}
          aoMudar={(v) => painel.editarConfig("limpeza_ligada", v)} />
        <div class="opcao">
          <span class="opcao-rotulo">Tema</span>
          <ListaDeEscolha rotulo="Tema" valor={config.tema === "claro" ? "claro" : "escuro"}
            opcoes={[{ valor: "escuro", texto: "Escuro" }, { valor: "claro", texto: "Claro" }]}
            aoEscolher={(tema) => void painel.salvarAgora({ tema })} />
        </div>
        <p class="nota">O claro usa a mesma menta da marca, na variante clara da logo.</p>
        <Chave rotulo="Escolher o modo sozinho, pelo app onde eu estou ditando" ligada={config.modo_automatico}
          aoMudar={(v) => void painel.salvarAgora({ modo_automatico: v })} />
        <p class="nota">
          No Claude sai Prompt de IA, no WhatsApp sai WhatsApp, no Gmail sai E-mail. Em app que ele não conhece, o seu
          modo continua valendo. Trocar o modo na mão vale só naquele app, e ele volta a decidir quando você mudar de
          lugar. Quais apps levam a cada modo você vê e edita na tela de Estilos.
        </p>
        <Chave rotulo="Tocar um som ao abrir e ao fechar o microfone" ligada={config.som_ligado}
          aoMudar={(v) => void painel.salvarAgora({ som_ligado: v })} />
        <div class="opcao">
          <span class="opcao-rotulo">Microfone</span>
          <ListaDeEscolha rotulo="Microfone" valor={config.microfone}
            opcoes={[{ valor: "", texto: "Padrão do sistema" }, ...microfones.map((m) => ({ valor: m, texto: m }))]}
            aoEscolher={(microfone) => void painel.salvarAgora({ microfone })} />
        </div>
        <p class="nota">O {sistema} às vezes escolhe o errado (webcam, fone desligado). Se a onda não mexer, troca aqui.</p>
        <Chave rotulo="Pausar vídeo, música ou podcast enquanto você fala (volta a tocar sozinho quando você termina)"
          ligada={config.pausar_musica} aoMudar={(v) => void painel.salvarAgora({ pausar_musica: v })} />
        <Chave rotulo={`Abrir junto com o ${sistema}`} ligada={inicioAutomatico} aoMudar={(v) => void trocarInicio(v)} />
        {recusaDoInicio && <p class="aviso" role="alert">{recusaDoInicio}</p>}
        <div class="acoes">
          <button type="button" class="botao primario" onClick={salvar}>Salvar</button>
          <button type="button" class="botao" disabled={colagem?.fase === "colando"} onClick={() => void testarColagem()}>
            Testar colagem
          </button>
          {salvo && <span class="salvo" role="status">Salvo.</span>}
        </div>
        <input ref={campoDaColagem} type="text" class="campo-da-colagem" spellcheck={false}
          aria-label="Onde a colagem de teste cai" placeholder="A colagem de teste cai aqui" />
        {colagem && (
          <p class={deuCerto(colagem) ? "nota resultado-da-colagem" : "erro resultado-da-colagem"} role="status">
            {textoDaColagem(colagem)}
          </p>
        )}
        {erro && <p class="erro" role="alert">{erro}</p>}
      </section>

      <section class="grupo-de-ajustes">
        <h3>Barra flutuante</h3>
        <p class="nota">Estas opções valem na hora, sem passar pelo Salvar.</p>
        <Chave rotulo="Mostrar a barra durante o ditado" ligada={config.barra_ligada}
          aoMudar={(v) => void painel.salvarAgora({ barra_ligada: v })} />
        <Chave rotulo="Deixar na tela mesmo parado, recolhida" ligada={config.barra_sempre} desabilitada={barraDesligada}
          aoMudar={(v) => void painel.salvarAgora({ barra_sempre: v })} />
        <div class={barraDesligada ? "opcao desabilitada" : "opcao"}>
          <span class="opcao-rotulo">Onde ela fica</span>
          <ListaDeEscolha rotulo="Onde ela fica" valor={config.barra_ancora} desabilitada={barraDesligada}
            opcoes={ancoras.map(([valor, texto]) => ({ valor, texto }))}
            aoEscolher={(barra_ancora) => void painel.salvarAgora({ barra_ancora })} />
        </div>
        {posicionando ? (
          <div class="acoes">
            <button type="button" class="botao primario" onClick={fixarBarra}>Fixar aqui</button>
            <button type="button" class="botao" onClick={() => void ajustarBarra(false)}>Cancelar</button>
            <span class="dica">Arraste a barra na tela.</span>
          </div>
        ) : (
          <div class="acoes">
            <button type="button" class="botao" disabled={barraDesligada} onClick={() => void ajustarBarra(true)}>Ajustar posição</button>
          </div>
        )}
        <p class="nota">Ela nunca rouba o foco nem recebe clique: por isso o texto sempre cai no app onde você estava, e não nela.</p>
      </section>

      <section class="grupo-de-ajustes">
        <h3>Falar com quem faz o app</h3>
        <p class="nota">Quem faz o Vozelo é uma pessoa só, e ela lê tudo que chega por aqui.</p>
        <Feedback deOnde="ajustes" />
      </section>

      <section class="grupo-de-ajustes">
        <h3>Apresentação</h3>
        <p class="nota">A abertura do app e o passeio que cada aba faz na primeira visita.</p>
        <button type="button" class="botao" onClick={() => {
          void painel.salvarAgora({ onboarding_visto: false, abas_vistas: [] });
          esquecerOsTours(painel);
          loja.definir({ ajustes: null, aba: "ditado" });
        }}>Ver a apresentação de novo</button>
        <p class="nota">Recomeça a abertura e o passeio de todas as abas. O "?" ao lado do nome de uma aba repete só o passeio dela.</p>
      </section>

      <section class="grupo-de-ajustes">
        <h3>Dados</h3>
        <p class="nota">
          O histórico de ditados fica só nesta máquina, em arquivos JSON, e não sobe pra lugar nenhum. Dicionário,
          estilos e atalhos também ficam aqui e, com a conta conectada, são guardados junto com ela.
        </p>
        <button type="button" class="botao" onClick={limparHistorico}>Limpar histórico de ditados</button>
        <p class="nota">Isso apaga a lista de textos. Seus números, dicionário, estilos e atalhos continuam.</p>
        {bandeja ? (
          <p class="nota">
            Fechar a janela não fecha o app: ele fica na bandeja e o atalho continua valendo. Pra sair de verdade, botão
            direito no ícone da bandeja.
          </p>
        ) : (
          <>
            <p class="nota nota-sem-bandeja">
              Fechar a janela não fecha o app: ele continua rodando e o atalho continua valendo. Pra voltar pra cá, abre o
              Vozelo de novo pelo menu de aplicativos. Pra sair de verdade, é neste botão.
            </p>
            <button type="button" class="botao" onClick={() => void painel.casca.sair?.().catch((e) => definirErro(textoDoErro(e)))}>
              Sair do Vozelo
            </button>
          </>
        )}
      </section>
    </div>
  );
}

function Privacidade() {
  const painel = usePainel();
  const [erro, definirErro] = useState("");
  return (
    <div class="secao-privacidade">
      <section class="grupo-de-ajustes">
        <h3>Seu áudio</h3>
        <p class="nota">A regra que não muda.</p>
        <p><b>A gente nunca vende o seu áudio.</b></p>
        <p>Nem aluga, nem cede, nem entrega pra anunciante ou corretor de dados. O áudio existe pra virar texto pra você, e pra mais nada.</p>
      </section>
      <section class="grupo-de-ajustes">
        <h3>O que fica, e por quanto tempo</h3>
        <ul class="lista-de-privacidade">
          <li><b>Seu e-mail</b>: fica enquanto a conta existir.</li>
          <li><b>O áudio</b>: vira texto no servidor e é descartado na hora. Nunca é guardado nem usado pra treinar IA.</li>
          <li><b>O texto transcrito</b>: fica 15 minutos no servidor, só pra reenviar uma resposta que se perdeu.</li>
          <li><b>Números de uso</b> (palavras e segundos): ficam 90 dias, pra cota e pro tempo poupado, sem o texto.</li>
          <li><b>Dicionário, estilos e atalhos</b>: com a conta conectada, ficam guardados com ela, pra valer em outro computador.</li>
          <li><b>Onde</b>: servidores no Brasil.</li>
        </ul>
      </section>
      <section class="grupo-de-ajustes">
        <h3>Seus direitos</h3>
        <p class="nota">Como a LGPD garante.</p>
        <p>Você pode pedir acesso, correção, exclusão e portabilidade dos seus dados, ou retirar o consentimento, respondendo qualquer e-mail que recebeu do Vozelo.</p>
      </section>
      <section class="grupo-de-ajustes">
        <h3>Este computador</h3>
        <p class="nota">
          O histórico de ditados fica aqui, em arquivos neste computador, e não sobe pra lugar nenhum. Dicionário, estilos
          e atalhos ficam aqui também e são guardados com a sua conta enquanto você está conectado.
        </p>
        <button type="button" class="botao perigo"
          onClick={() => painel.limparHistorico().catch((e) => definirErro(textoDoErro(e)))}>
          Limpar histórico de ditados
        </button>
        {erro && <p class="erro" role="alert">{erro}</p>}
      </section>
    </div>
  );
}

export function ModalDeAjustes({ loja }: { loja: LojaDoPainel }) {
  const secao = useLoja(loja, (e) => e.ajustes);
  const config = useLoja(loja, (e) => e.config);
  const versao = useLoja(loja, (e) => e.versao);
  const erroDeAjustes = useLoja(loja, (e) => e.erroDeAjustes);
  const fechar = () => loja.definir({ ajustes: null });
  const dialogo = useModal(fechar);
  if (!secao || !config) return null;
  const irPara = (s: SecaoDosAjustes) => loja.definir({ ajustes: s });
  return (
    <div class="veu-do-modal" onMouseDown={(e) => e.target === e.currentTarget && fechar()}>
      <div class="modal-de-ajustes" role="dialog" aria-modal="true" aria-label="Configurações" tabIndex={-1} ref={dialogo}>
        <aside class="modal-lateral">
          <h2>Configurações</h2>
          <button type="button" class="item-da-secao" aria-current={secao === "geral" ? "page" : undefined} onClick={() => irPara("geral")}>Geral</button>
          <button type="button" class="item-da-secao" aria-current={secao === "privacidade" ? "page" : undefined} onClick={() => irPara("privacidade")}>Dados e privacidade</button>
          <div class="modal-versao">
            <NomeDoProduto /> {versao ?? ""}
          </div>
        </aside>
        {/* One body per section, so another section opens at its top and not where the last one was scrolled. */}
        <div class="modal-corpo" key={secao}>
          <button type="button" class="fechar" title="Fechar (Esc)" aria-label="Fechar (Esc)" onClick={fechar}>×</button>
          {erroDeAjustes && <p class="erro erro-de-ajustes" role="alert">Não salvei: {erroDeAjustes}</p>}
          {secao === "geral" ? <Geral loja={loja} config={config} /> : <Privacidade />}
        </div>
      </div>
    </div>
  );
}
