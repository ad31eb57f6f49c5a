// What the frame hands every tab (see the contract in index.ts). Apart from the tab list so a tab's adapter
// (noQuadro.tsx) can take it without importing the list that imports the adapter.
import type { LojaDoPainel } from "../estado";

export interface PropsDaAba {
  loja: LojaDoPainel;
}
