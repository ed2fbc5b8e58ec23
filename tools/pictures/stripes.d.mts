export interface Stripe {
  rgb: readonly [number, number, number];
  alpha: number;
  rows: number;
}
export function stripeRows(stripes: readonly Stripe[]): number[][];
export function drawStripes(stripes: readonly Stripe[], width?: number): Uint8Array;
export const GRILLE_STRIPES: readonly Stripe[];
