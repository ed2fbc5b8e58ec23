export interface DropShadow {
  dy: number;
  blur: number;
  alpha: number;
  radius: number;
  reach: number;
  rgb?: readonly [number, number, number];
  solid?: number;
  highlight?: { dy: number; rgb: readonly [number, number, number]; alpha?: number };
}
export function drawDropShadow(shadow: DropShadow): Uint8Array;
export function shadowPixels(shadow: DropShadow): { side: number; rgba: Uint8Array };
export function shadowAlpha(shadow: DropShadow): { side: number; alpha: Uint8Array };
export function slice(shadow: Pick<DropShadow, "radius" | "reach">): number;
export const COVER_SHADOW: DropShadow;
export const CONSOLE_SCOPE_SHADOW: DropShadow;
export const SEA_SCOPE_SHADOW: DropShadow;
export const SKY_SCOPE_SHADOW: DropShadow;
export const CARD_SHADOW: DropShadow;
