// The Estilos and Insights tabs as the frame shows them: they can also run alone (with their own reads), so
// here they are handed the frame's copy instead — the active style and automatic mode from the settings in
// the store, the frame's settings save, and the statistics the frame keeps current. A style chosen in the
// header's switcher shows in the tab at once, and a change the tab saves is read back into the store, so
// the switcher lists it too. Main thread.
import { useLoja } from "../../loja";
import { usePainel } from "../contexto";
import { Estilos } from "./estilos/Estilos";
import { Insights } from "./insights/Insights";
import type { PropsDaAba } from "./props";

export function EstilosDoQuadro({ loja }: PropsDaAba) {
  const painel = usePainel();
  const modo = useLoja(loja, (e) => e.config?.modo ?? "");
  const automatico = useLoja(loja, (e) => e.config?.modo_automatico === true);
  return (
    <Estilos
      modo={modo}
      modoAutomatico={automatico}
      salvarAgora={(mudancas) => painel.salvarAgora(mudancas)}
      aoGuardar={() => void painel.recarregar("estilos", "appsDosModos", "lugares")}
    />
  );
}

export function InsightsDoQuadro({ loja }: PropsDaAba) {
  const estatisticas = useLoja(loja, (e) => e.estatisticas);
  return <Insights estatisticas={estatisticas} />;
}
