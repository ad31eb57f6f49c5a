// The place the guidance (onboarding, guided tours, banners, release notes, the update chip) takes in the
// frame. Each slot is a component the frame renders where that guidance belongs.
import type { ComponentChildren, ComponentType } from "preact";
import type { ChaveDaAba } from "../abas";
import type { LojaDoPainel } from "../estado";
import { ChipDaAtualizacao } from "./ChipDaAtualizacao";
import { AvisoDeExcecao, Convites, SugestaoAutomatica } from "./Banners";
import { DialogoDasNovidades } from "./DialogoDasNovidades";
import { Onboarding as TelasDoOnboarding } from "./Onboarding";
import { BotaoDoTour, TourPorCima } from "./Tour";

export interface PropsDaGuia {
  loja: LojaDoPainel;
}

// The whole screen shown to a signed-in user who has not seen the onboarding.
export const Onboarding: ComponentType<PropsDaGuia> | null = TelasDoOnboarding;

// In the header, beside the title: the "?" that replays the current tab's tour.
export function GuiaNoCabecalho({ aba }: PropsDaGuia & { aba: ChaveDaAba }) {
  return <BotaoDoTour aba={aba} />;
}

// Between the header and the tab, in this order: the automatic-mode suggestion, the frame's own banner
// given as children (the learned-rule proposal), the manual-choice notice and the invite.
export function GuiaNosBanners({ loja, children }: PropsDaGuia & { children?: ComponentChildren }) {
  return (
    <>
      <SugestaoAutomatica loja={loja} />
      {children}
      <AvisoDeExcecao loja={loja} />
      <Convites loja={loja} />
    </>
  );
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
