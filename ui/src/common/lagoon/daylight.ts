// The aero lagoon's shared light, 0 full day to 1 full night: the sun in the
// lagoon meter, the Appearance page and every aero view read and follow it.
import { fromLocalArea, parseStored, storageLayer, tryRead } from "../storage/layer";

export const LIGHT_KEY = "qrv2.lagoon.light.v1";
/** Older builds kept only night or day; still written beside the light. */
export const NIGHT_KEY = "qrv2.lagoon.night";
export const DAYLIGHT_EVENT = "plink-daylight";
export const LIGHT_REFUSED = "Choose a light between day and night.";
export const LIGHT_NOT_SAVED = "Couldn’t save this light.";

export const isLight = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v) && v >= 0 && v <= 1;

/** The current light; any read failure gives day. */
export function read(): number {
  const text = tryRead(LIGHT_KEY);
  if (text === undefined) return 0;
  if (text !== null) {
    const value = parseStored(text);
    if (isLight(value)) return value;
  }
  return tryRead(NIGHT_KEY) === "1" ? 1 : 0;
}

/** Stores a light and tells this window: "" on success, else why it holds for this window only or was refused. */
export function save(light: unknown): string {
  if (!isLight(light)) return LIGHT_REFUSED;
  const layer = storageLayer();
  const a = layer.write(LIGHT_KEY, JSON.stringify(light));
  const b = layer.write(NIGHT_KEY, light > 0.5 ? "1" : "0");
  window.dispatchEvent(new CustomEvent(DAYLIGHT_EVENT, { detail: light }));
  return a && b ? "" : LIGHT_NOT_SAVED;
}

/** Calls back with each new light of this window or another, until the signal aborts. */
export function subscribe(callback: (light: number) => void, signal: AbortSignal): void {
  if (signal.aborted) return;
  const onLight = (e: Event) => {
    const v = (e as CustomEvent<unknown>).detail;
    if (isLight(v)) callback(v);
  };
  const onStorage = (e: StorageEvent) => {
    if (fromLocalArea(e) && (e.key === null || e.key === LIGHT_KEY || e.key === NIGHT_KEY)) callback(read());
  };
  window.addEventListener(DAYLIGHT_EVENT, onLight, { signal });
  window.addEventListener("storage", onStorage, { signal });
}

/** The sunset amount of a light: largest at dusk, none at full day or full night. */
export const amber = (light: number): number => (light === 1 ? 0 : Math.sin(Math.PI * light) ** 3);
