// The ASCII theme's place.
import { useCallback, useEffect, useState } from "react";
import { storageLayer } from "../storage/layer";
import { onStorageKey } from "../storage/validated";

export const PLACES = ["Coast", "Glasshouse", "Clock tower"] as const;
export type Place = (typeof PLACES)[number];
export const PLACE_KEY = "qrv2.ascii.place";

export function readPlace(): Place {
  try {
    const text = storageLayer().read(PLACE_KEY);
    return (PLACES as readonly string[]).includes(text ?? "") ? (text as Place) : "Coast";
  } catch {
    return "Coast";
  }
}

/** [place, setPlace]; an unknown place is refused, a refused write lasts for this window. */
export function usePlace(): [Place, (place: Place) => void] {
  const [place, setState] = useState<Place>(readPlace);
  useEffect(() => onStorageKey((k) => k === null || k === PLACE_KEY, () => {
    if (!storageLayer().held(PLACE_KEY)) setState(readPlace());
  }), []);
  const setPlace = useCallback((next: Place) => {
    if (!(PLACES as readonly string[]).includes(next)) return;
    setState(next);
    storageLayer().write(PLACE_KEY, next);
  }, []);
  return [place, setPlace];
}
