// The colour mixer of the Color lab: primary and mix slots, a hue and
// saturation wheel, hex entry, HSV sliders, swatches with the user's saved
// colours, and mixing the two slots into a new primary.
import { useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { fromHsv, mix, toHsv, type Hsv } from "../../common/media";
import { isHexColour, storageLayer, useStoredState } from "../../common/storage";
import { Slider } from "../settings/controls";

export const COLORS_KEY = "qrv2.colors.v1";
export const SAVED_COLORS_MAX = 12;
export const BASE_SWATCHES = ["#b5f5cd", "#64d9ff", "#b494ff", "#ffb878", "#ff648f", "#f2f2f2"] as const;
export const HEX_HINT = "Use a six-digit hex color, for example #64d9ff.";
export const WHEEL_HINT = "Left and Right change hue. Up and Down change saturation.";
export const COLOR_ADDED = "Color added to your palette.";
export const COLOR_SESSION = "Color added for this session; storage is unavailable.";
const MIX_START = "#b494ff";

const isColorList = (v: unknown): v is string[] => Array.isArray(v) && v.length <= SAVED_COLORS_MAX && v.every(isHexColour);

/** Hue from the angle, saturation from the distance to the centre (100 at the rim). */
export function wheelPoint(x: number, y: number, size: number): { h: number; s: number } {
  const r = size / 2;
  const dx = x - r;
  const dy = y - r;
  const h = Math.round(((Math.atan2(dy, dx) * 180) / Math.PI + 360) % 360) % 360;
  const s = Math.round(Math.min(1, Math.hypot(dx, dy) / r) * 100);
  return { h, s };
}

/** The saved colours after saving one: moved to the end, the last twelve kept. */
export function withSavedColor(saved: readonly string[], colour: string): string[] {
  const lower = colour.toLowerCase();
  return [...saved.filter((c) => c.toLowerCase() !== lower), lower].slice(-SAVED_COLORS_MAX);
}

type Slot = "primary" | "mix";

export function ColorMixer({ primary, mixColor, onPrimary, onMix }: {
  primary: string; mixColor: string | undefined; onPrimary(colour: string): void; onMix(colour: string): void;
}) {
  const [slot, setSlot] = useState<Slot>("primary");
  const [localMix, setLocalMix] = useState(MIX_START);
  const [amount, setAmount] = useState(0.5);
  const [message, setMessage] = useState("");
  const [saved, setSaved] = useStoredState<string[]>(COLORS_KEY, [], isColorList);
  const mixValue = mixColor ?? localMix;
  const active = slot === "primary" ? primary : mixValue;
  const hsv = toHsv(active);
  const lastHue = useRef(hsv.h);
  if (hsv.s >= 10) lastHue.current = hsv.h;
  const hue = Math.round(hsv.s < 10 ? lastHue.current : hsv.h) % 360;
  const sat = Math.round(hsv.s);
  const [hexText, setHexText] = useState<string | null>(null);
  const wheel = useRef<HTMLDivElement>(null);

  const apply = (colour: string) => {
    if (slot === "primary") onPrimary(colour);
    else {
      setLocalMix(colour);
      onMix(colour);
    }
  };
  const applyHsv = (patch: Partial<Hsv>) => apply(fromHsv({ h: hue, s: hsv.s, v: hsv.v, ...patch }));

  const fromPointer = (e: PointerEvent<HTMLDivElement>) => {
    const box = wheel.current?.getBoundingClientRect();
    if (!box || box.width === 0) return;
    const { h, s } = wheelPoint(e.clientX - box.left, e.clientY - box.top, box.width);
    lastHue.current = h;
    applyHsv({ h, s });
  };
  const onWheelKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const step = e.shiftKey ? 10 : 1;
    const moves: Record<string, () => Partial<Hsv>> = {
      ArrowLeft: () => ({ h: (hue - step + 360) % 360 }),
      ArrowRight: () => ({ h: (hue + step) % 360 }),
      ArrowUp: () => ({ s: Math.min(100, sat + step) }),
      ArrowDown: () => ({ s: Math.max(0, sat - step) }),
      Home: () => ({ h: 0 }),
      End: () => ({ h: 359 }),
    };
    const move = moves[e.key];
    if (!move) return;
    e.preventDefault();
    const patch = move();
    if (patch.h !== undefined) lastHue.current = patch.h;
    applyHsv(patch);
  };

  const commitHex = () => {
    if (hexText === null) return;
    if (isHexColour(hexText)) apply(hexText.toLowerCase());
    else setMessage(HEX_HINT);
    setHexText(null);
  };

  const rad = (hue * Math.PI) / 180;
  const marker = { left: `${50 + Math.cos(rad) * sat * 0.48}%`, top: `${50 + Math.sin(rad) * sat * 0.48}%`, background: active };
  const swatches = [...BASE_SWATCHES, ...saved.filter((c) => !BASE_SWATCHES.includes(c.toLowerCase() as never))]
    .filter((c, i, all) => all.findIndex((o) => o.toLowerCase() === c.toLowerCase()) === i);
  const mixed = mix(primary, mixValue, amount);

  return (
    <div className="studio-mixer">
      <div className="studio-slots" role="group" aria-label="Color slots">
        {(["primary", "mix"] as const).map((s) => (
          <button key={s} type="button" aria-pressed={slot === s} onClick={() => setSlot(s)}>
            <span className="studio-swatch" style={{ background: s === "primary" ? primary : mixValue }} aria-hidden="true" />
            {s === "primary" ? "Primary" : "Mix color"}
          </button>
        ))}
      </div>
      <div ref={wheel} className="studio-wheel" role="slider" tabIndex={0} aria-label="Color wheel hue"
        aria-valuemin={0} aria-valuemax={359} aria-valuenow={hue} aria-valuetext={`${hue} degrees, ${sat} percent saturation`}
        onKeyDown={onWheelKey}
        onPointerDown={(e) => {
          e.currentTarget.setPointerCapture?.(e.pointerId);
          fromPointer(e);
        }}
        onPointerMove={(e) => { if (e.buttons & 1) fromPointer(e); }}>
        <span className="studio-wheel-marker" style={marker} aria-hidden="true" />
      </div>
      <div className="studio-row">
        <input className="studio-hex" aria-label="Visualizer hex color" maxLength={7} spellCheck={false}
          value={hexText ?? active} onChange={(e) => setHexText(e.currentTarget.value)} onBlur={commitHex}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              commitHex();
            } else if (e.key === "Escape") {
              e.preventDefault();
              setHexText(null);
            }
          }} />
        <input type="color" aria-label="System color picker" value={active} onChange={(e) => apply(e.currentTarget.value)} />
      </div>
      <Slider label="Hue" value={hue} onChange={(h) => { lastHue.current = h; applyHsv({ h }); }} shape={{ min: 0, max: 359, step: 1, unit: "°" }} />
      <Slider label="Saturation" value={sat} onChange={(s) => applyHsv({ s })} shape={{ min: 0, max: 100, step: 1 }} />
      <Slider label="Brightness" value={Math.round(hsv.v)} onChange={(v) => applyHsv({ v })} shape={{ min: 0, max: 100, step: 1 }} />
      <div className="studio-swatches">
        {swatches.map((c) => (
          <button key={c} type="button" className="studio-swatch-button" aria-label={`Choose visualizer color ${c}`}
            style={{ background: c }} onClick={() => apply(c.toLowerCase())} />
        ))}
        <button type="button" onClick={() => {
          setSaved(withSavedColor(saved, active));
          setMessage(storageLayer().held(COLORS_KEY) ? COLOR_SESSION : COLOR_ADDED);
        }}>+ Save color</button>
      </div>
      <Slider label="Color mix" value={amount} onChange={setAmount} shape={{ min: 0, max: 1, step: 0.01 }} />
      <button type="button" onClick={() => {
        onPrimary(mixed);
        setSlot("primary");
      }}>Use mixed color {mixed.toUpperCase()}</button>
      <p className="studio-mixer-status" role="status">{message || WHEEL_HINT}</p>
    </div>
  );
}
