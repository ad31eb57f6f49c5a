// The tab's own heading. The panel's header already shows the tab's name on screen, so this one is only for
// assistive technology and for finding the tab in the document.
import type { ComponentChildren } from "preact";

export const TituloDaAba = ({ children }: { children: ComponentChildren }) => <h1 class="titulo-da-aba">{children}</h1>;
