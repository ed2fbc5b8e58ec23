// The look a player's visualizer draws: the preset, in the theme's accent when
// the layout asks for the theme colour.
import { useEffect, useMemo, useState, type RefObject } from "react";
import type { Preset } from "../../common/presets";

const HEX = /^#[0-9a-f]{6}$/i;

/** The theme accent as "#rrggbb", read from the element's style (empty when it is not a plain colour). */
function accentOf(el: Element | null): string {
  if (!el || typeof getComputedStyle !== "function") return "";
  const value = getComputedStyle(el).getPropertyValue("--accent").trim();
  if (HEX.test(value)) return value.toLowerCase();
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(value);
  return short ? `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}`.toLowerCase() : "";
}

export function useVisualizerLook(preset: Preset, theme: boolean, ref: RefObject<Element | null>): Preset {
  const [accent, setAccent] = useState("");
  useEffect(() => {
    if (!theme) return;
    const read = () => setAccent(accentOf(ref.current));
    read();
    const observer = new MutationObserver(read);
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme", "data-skin", "style", "class"] });
    return () => observer.disconnect();
  }, [theme, ref]);
  return useMemo(() => (theme && accent ? { ...preset, color: accent } : preset), [preset, theme, accent]);
}
