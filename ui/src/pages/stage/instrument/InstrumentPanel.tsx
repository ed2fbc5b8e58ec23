// A skin's instrument: the meter in its scope with its one tuning control and
// the extra tools some skins carry. Without a kit the compact meter is drawn
// (CompactInstrument); `Instrument` passes the kit for the large theme meter
// with the aquarium editor and the sky composer.
import { useCallback, useEffect, useRef, useState, type ComponentType, type PointerEvent as ReactPointerEvent } from "react";
import { CompactMeter, type MeterProps } from "../../../common/meters";
import { forgetSky } from "../../../common/meters/play/orbital/galaxy";
import { useMotionAllowed } from "../../../common/motion";
import { useStageSetting } from "../../../common/stage";
import { themeStore, useLowVinyl } from "../../../common/theme";
import type { ThemeId } from "../../../common/theme/themes";
import type { ControllerStore } from "../../../common/controller/types";
import { lazyView } from "../../../shell/lazyView";
import type { AquariumProps } from "./aquarium";
import { SkyComposer, SkyControls } from "./sky";
import {
  GAIN_MAX, GAIN_MIN, GAIN_STEP, TUNING, dragGain, knobAngle, meterOptions, tuneCheck, tuneDefault, tuneKey, tuneKind,
} from "./tuning";
import "./instrument.css";

export interface RoomKit {
  ThemeMeter: ComponentType<MeterProps>;
  Aquarium: ComponentType<AquariumProps>;
  SkyComposer: typeof SkyComposer;
  SkyControls: typeof SkyControls;
}

export interface SceneOptions { interactive?: boolean; motion?: boolean; intensity?: number; lens?: "ice" | "amber" }

export interface InstrumentPanelProps {
  skin: ThemeId;
  index: number;
  suspended?: boolean;
  hidden?: boolean;
  clean?: boolean;
  scene?: SceneOptions;
  room?: RoomKit;
  store?: ControllerStore;
}

// The drawer of the y2k and myspace rooms arrives in its own chunk.
const DeckExtra = lazyView(() => import("../deck/DeckExtra").then((m) => m.DeckExtra));
const EXTRA_SKINS: readonly ThemeId[] = ["y2k", "myspace"];

export const HIDE_DELAY = 430;
export const RESET_CONFIRM = "Press Reset Galaxy again to clear your saved sky.";
const CONFIRM_WINDOW = 5000;

/** Suspended once hidden: at once without motion, after the hide transition with it. */
function useHideSuspend(hidden: boolean, motion: boolean): boolean {
  const [late, setLate] = useState(hidden);
  useEffect(() => {
    if (!hidden) return setLate(false);
    if (!motion) return setLate(true);
    const id = setTimeout(() => setLate(true), HIDE_DELAY);
    return () => clearTimeout(id);
  }, [hidden, motion]);
  return hidden && (late || !motion);
}

/** The skin's tune: risograph rooms share the document-wide low-vinyl flag, everything else its own key. */
function useTune(skin: ThemeId, inScene: boolean): [number, (v: number) => void, string] {
  const [stored, setStored, message] = useStageSetting(tuneKey(skin), inScene, tuneDefault(skin), tuneCheck(skin));
  const low = useLowVinyl(true);
  const [vinylMessage, setVinylMessage] = useState("");
  if (skin === "risograph" && !inScene) {
    return [low ? 1 : 0, (v) => setVinylMessage(themeStore().setLowVinyl(v === 1)), vinylMessage];
  }
  return [stored, setStored, message];
}

function GainKnob({ name, value, set }: { name: string; value: number; set(v: number): void }) {
  const drag = useRef<{ id: number; y: number; start: number } | null>(null);
  const onDown = (e: ReactPointerEvent<HTMLSpanElement>) => {
    if (e.button !== 0) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    drag.current = { id: e.pointerId, y: e.clientY, start: value };
  };
  const onMove = (e: ReactPointerEvent) => {
    const d = drag.current;
    if (d && d.id === e.pointerId) set(dragGain(d.start, d.y, e.clientY));
  };
  const onEnd = (cancel: boolean) => (e: ReactPointerEvent) => {
    const d = drag.current;
    if (!d || d.id !== e.pointerId) return;
    drag.current = null;
    if (cancel) set(d.start);
  };
  return (
    <label className="gain-knob">
      <span className="knob-dial" aria-hidden="true" style={{ transform: `rotate(${knobAngle(value)}deg)` }}
        onPointerDown={onDown} onPointerMove={onMove} onPointerUp={onEnd(false)} onPointerCancel={onEnd(true)} />
      <span className="knob-name">{name}</span>
      <input type="range" min={GAIN_MIN} max={GAIN_MAX} step={GAIN_STEP} value={value} aria-label={name}
        onChange={(e) => set(Number(e.currentTarget.value))} />
      <output>{`${value}%`}</output>
    </label>
  );
}

export function InstrumentPanel({ skin, index, suspended = false, hidden = false, clean = false, scene, room, store }: InstrumentPanelProps) {
  const inScene = scene !== undefined;
  const interactive = scene?.interactive ?? true;
  const allowed = useMotionAllowed();
  const motion = scene?.motion ?? allowed;
  const hideSuspended = useHideSuspend(hidden, motion);
  const [tune, setTune, message] = useTune(skin, inScene);
  const [holding, setHolding] = useState(false);
  const [feeding, setFeeding] = useState(false);
  const [spin, setSpin] = useState(false);
  const [composing, setComposing] = useState(false);
  const [generation, setGeneration] = useState(0);
  const [confirming, setConfirming] = useState(false);
  const scopeRef = useRef<HTMLDivElement>(null);
  const scope = useCallback(() => scopeRef.current, []);
  const canvas = useCallback(() => scopeRef.current?.querySelector("canvas") ?? null, []);
  const kind = tuneKind(skin);
  const entries = TUNING[skin];

  useEffect(() => {
    if (!confirming) return;
    const id = setTimeout(() => setConfirming(false), CONFIRM_WINDOW);
    return () => clearTimeout(id);
  }, [confirming]);

  const Meter = room ? room.ThemeMeter : CompactMeter;
  const options = meterOptions(skin, tune, holding, scene?.intensity ?? 1);
  const resetGalaxy = () => {
    setSpin(false);
    if (!confirming) return setConfirming(true);
    setConfirming(false);
    forgetSky();
    setGeneration((n) => n + 1);
  };
  const compose = () => {
    setSpin(false);
    setComposing(true);
    requestAnimationFrame?.(() => canvas()?.focus());
  };

  return (
    <div className="instrument-panel" data-skin={skin}>
      <div ref={scopeRef} className={inScene ? "scene-scope" : "deck-scope"} data-ambient-fit={inScene ? "" : undefined}
        data-sky-tool={composing ? "compose" : ""} data-feeding={feeding ? "true" : "false"} data-spin={spin ? "true" : "false"}
        data-tune={tune}>
        <Meter key={generation} skin={skin} variant={index} store={store} interactive={interactive} motion={scene?.motion}
          lens={scene?.lens} suspended={suspended || hideSuspended} className="instrument-meter" {...options} />
        {composing && room ? <room.SkyComposer scope={scope} clean={clean} /> : null}
      </div>
      {interactive ? (
        <div className={inScene ? "scene-tools" : "scope-tools"} inert={clean || undefined}>
          {kind === "gain" ? <GainKnob name={entries[0]} value={tune} set={setTune} /> : null}
          {kind === "hold" ? (
            <button type="button" aria-pressed={holding} onClick={() => setHolding(!holding)}>{entries[holding ? 1 : 0]}</button>
          ) : null}
          {kind === "choice" && !composing ? (
            <div className="tune-choices" role="group" aria-label="Instrument tuning">
              {entries.map((entry, i) => (
                <button key={entry} type="button" aria-pressed={tune === i} onClick={() => setTune(i)}>{entry}</button>
              ))}
            </div>
          ) : null}
          {skin === "aero" && room && !clean ? (
            <>
              <room.Aquarium />
              <button type="button" aria-pressed={feeding} onClick={() => {
                setFeeding(!feeding);
                canvas()?.focus();
              }}>Feed</button>
              {feeding ? <p className="scope-hint">Tap open water or press F</p> : null}
            </>
          ) : null}
          {skin === "orbital" && room ? (composing ? <room.SkyControls canvas={canvas} onDone={() => setComposing(false)} /> : (
            <>
              <button type="button" aria-pressed={spin} onClick={() => setSpin(!spin)}>Rotate</button>
              <button type="button" onClick={compose}>Compose</button>
              <button type="button" aria-pressed={confirming || undefined} onClick={resetGalaxy}>{confirming ? "Confirm reset" : "Reset Galaxy"}</button>
              {confirming ? <p className="scope-hint" role="status">{RESET_CONFIRM}</p> : null}
            </>
          )) : null}
          {message ? <p className="scope-alert" role="status">{message}</p> : null}
        </div>
      ) : null}
      {!inScene && EXTRA_SKINS.includes(skin) ? (
        <DeckExtra skin={skin} index={index} suspended={suspended || hidden} clean={clean} store={store} />
      ) : null}
    </div>
  );
}

export function CompactInstrument(props: Omit<InstrumentPanelProps, "room">) {
  return <InstrumentPanel {...props} />;
}
