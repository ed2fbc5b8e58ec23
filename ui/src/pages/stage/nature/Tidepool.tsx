// The ASCII skin's room: the shore of the chosen place under the scope, with
// a kaomoji that pops up on strong beats.
import { useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { controller, useController } from "../../../common/controller";
import { betweenMeterFrames, playBetweenMeterFrames } from "../../../common/meters/between";
import { useMotionAllowed } from "../../../common/motion";
import { BeatDetector } from "../../../common/reaction";
import { keepOwnBackground } from "../../../common/scenery";
import { useStoredState } from "../../../common/storage";
import { useFinish } from "../../../common/theme";
import type { RoomProps } from "../props";
import { KAOMOJI, beatGap, placeInShell } from "./kaomoji";
import { Shore } from "./Shore";
import { PLACES, PLACE_KEY } from "./shore";
import "./nature.css";

const PULSE = { duration: 430, easing: "ease-out" } as const;

function useBeatKaomoji(on: boolean, amount: number, shell: React.RefObject<HTMLElement | null>, popper: React.RefObject<HTMLElement | null>,
  store = controller) {
  const [face, setFace] = useState<number | null>(null);
  useEffect(() => {
    if (!on) return;
    const detector = new BeatDetector();
    let last = Number.NEGATIVE_INFINITY;
    let turn = 0;
    const stops = new Set<() => void>();
    const play = (a: Animation) => void stops.add(playBetweenMeterFrames(a));
    // The face, the pulses and the popper change between the meter's frames: changed with one, the repaint would
    // be the box around the meter and wherever the popper rises.
    const pop = (shown: number) => {
      flushSync(() => setFace(shown));
      const root = shell.current;
      if (!root || typeof root.animate !== "function") return;
      for (const stop of stops) stop();
      stops.clear();
      for (const heart of root.querySelectorAll<HTMLElement>(".edition-heart")) {
        play(heart.animate([{ transform: "scale(1)" }, { transform: "scale(1.22)", offset: 0.18 }, { transform: "scale(1)" }], PULSE));
      }
      const meters = [...root.querySelectorAll<HTMLElement>(".edition-meter")];
      meters.forEach((m, i) => {
        const y = 1.08 + 0.04 * ((i + meters.length) % 5);
        play(m.animate([{ transform: "scaleY(1)" }, { transform: `scaleY(${y})`, offset: 0.18 }, { transform: "scaleY(1)" }], PULSE));
      });
      const el = popper.current;
      if (!el || !placeInShell(el)) return;
      play(el.animate([
        { opacity: 0, transform: "translateY(8px)" }, { opacity: 1, offset: 0.22 }, { opacity: 1, offset: 0.62 },
        { opacity: 0, transform: "translateY(-10px)" },
      ], { duration: 800, easing: "ease-out" }));
    };
    let pending: (() => void) | null = null;
    const id = setInterval(() => {
      const now = performance.now();
      const frame = store.frame(now);
      const r = detector.sample(frame.bands, now, frame.timestamp);
      if (!r.beat || now - last < beatGap(amount)) return;
      last = now;
      const shown = turn % KAOMOJI.length;
      turn += 1;
      pending?.();
      pending = betweenMeterFrames(() => {
        pending = null;
        pop(shown);
      });
    }, 33);
    return () => {
      clearInterval(id);
      pending?.();
      for (const stop of stops) stop();
    };
  }, [on, amount, shell, popper, store]);
  return face;
}

const isPlaceName = (v: unknown): v is (typeof PLACES)[number] => typeof v === "string" && (PLACES as readonly string[]).includes(v);

export function Tidepool(props: RoomProps) {
  const { track, visible, fullscreen, clean, suspended, scope, song, controls, store = controller } = props;
  const state = useController(store);
  const [place, setPlace, message] = useStoredState(PLACE_KEY, "Coast", isPlaceName);
  const finish = useFinish("ascii");
  const motion = useMotionAllowed();
  const shell = useRef<HTMLDivElement>(null);
  const popper = useRef<HTMLSpanElement>(null);
  const live = state.playing && !suspended;
  const face = useBeatKaomoji(live && finish.fx && motion, finish.amount, shell, popper, store);
  // The room's gradient lies under every meter frame, shore tick and popper step: pictured once per size.
  useEffect(() => (shell.current ? keepOwnBackground(shell.current) : undefined), []);
  return (
    <div ref={shell} className="tide-shell" data-place={place} data-sea={fullscreen ? "true" : "false"} data-live={live ? "true" : "false"}
      data-concert={visible ? "true" : "false"} data-motion={motion && !suspended ? "true" : "false"}>
      <span ref={popper} className="tide-kaomoji" aria-hidden="true">{face === null ? "" : KAOMOJI[face]}</span>
      <div className="tide-scope" data-choir={visible && props.index === 0 ? "true" : "false"}>{scope}</div>
      <label className="place-select" inert={suspended || clean || undefined}>
        <select aria-label="ASCII environment" value={place} onChange={(e) => isPlaceName(e.currentTarget.value) && setPlace(e.currentTarget.value)}>
          {PLACES.map((p) => <option key={p} value={p}>{p}</option>)}
        </select>
        {message ? <span className="scope-alert" role="status">{message}</span> : null}
      </label>
      <div className="tide-stage" inert={suspended || undefined}>
        <Shore key={place} playing={state.playing} place={place} song={`${track.title} · ${track.artist}`} suspended={suspended} store={store} />
      </div>
      <div className="tide-line">{song}{controls}</div>
    </div>
  );
}
