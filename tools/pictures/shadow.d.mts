export interface DropShadow { dy: number; blur: number; alpha: number; radius: number; reach: number }
export function drawDropShadow(spec: DropShadow): Uint8Array;
export function shadowAlpha(spec: DropShadow): { side: number; alpha: Uint8Array };
export function slice(spec: Pick<DropShadow, "radius" | "reach">): number;
export const COVER_SHADOW: DropShadow;
