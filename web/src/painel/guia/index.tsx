// The place the guidance (onboarding, guided tours, banners, release notes, the update chip) takes in the
// frame. Each slot is a component the frame renders where that guidance belongs; until the guidance lands
// a slot renders nothing, and with no onboarding a signed-in user goes straight to the panel.
import type { ComponentType } from "preact";
import type { ChaveDaAba } from "../abas";
import type { LojaDoPainel } from "../estado";
import { ChipDaAtualizacao } from "./ChipDaAtualizacao";
import { DialogoDasNovidades } from "./DialogoDasNovidades";
import { BotaoDoTour, TourPorCima } from "./Tour";

export interface PropsDaGuia {
  loja: LojaDoPainel;
}

// The whole screen shown to a signed-in user who has not seen the onboarding (null: none yet).
export const Onboarding: ComponentType<PropsDaGuia> | null = null;

// In the header, beside the title: the "?" that replays the current tab's tour.
export function GuiaNoCabecalho({ aba }: PropsDaGuia & { aba: ChaveDaAba }) {
  return <BotaoDoTour aba={aba} />;
}

// Between the header and the tab: the suggestion, notice and invite banners.
export function GuiaNosBanners(_: PropsDaGuia) {
  return null;
}

// In the side bar's footer, above "Ajustes": the update chip.
export function GuiaNaLateral(_: PropsDaGuia) {
  return <ChipDaAtualizacao />;
}

// Over the panel: the tour in progress and the release-notes dialog.
export function GuiaPorCima(_: PropsDaGuia) {
  return (
    <>
      <TourPorCima />
      <DialogoDasNovidades />
    </>
  );
}
