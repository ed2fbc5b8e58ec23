// A layout's playback part: the strip in its responsive flow, or, arranged,
// each of its seven parts at its own box; the timeline's length follows the
// layout's width rule.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { finite } from "../../common/controller/checks";
import type { ControllerState, ControllerStore } from "../../common/controller/types";
import { timelineWidth, type Layout, type Orientation, type Rect } from "../../common/layouts";
import { orientationOf } from "../../common/stage";
import { formatTime, PlaybackTimeline, SceneVolume, useSeek } from "../../common/timeline";
import { PREVIEW_DURATION } from "../../common/timeline/Timeline";
import { PlaybackStrip, TransportKey, useSend } from "./parts";

const place = (r: Rect): CSSProperties => ({ position: "absolute", left: `${r.x}%`, top: `${r.y}%`, width: `${r.width}%`, height: `${r.height}%` });

/** The orientation of the scene the strip sits in. */
function useHostOrientation(ref: React.RefObject<HTMLElement | null>): Orientation {
  const [orientation, setOrientation] = useState<Orientation>("wide");
  useEffect(() => {
    const scene = ref.current?.closest<HTMLElement>(".player-scene, .listening-scene") ?? null;
    if (!scene) return undefined;
    const measure = () => {
      const { width, height } = scene.getBoundingClientRect();
      if (width > 0 && height > 0) setOrientation(orientationOf(width, height));
    };
    measure();
    if (typeof ResizeObserver !== "function") return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(scene);
    return () => observer.disconnect();
  }, [ref]);
  return orientation;
}

function FreeStrip({ layout, state, store, width }: { layout: Layout; state: ControllerState; store: ControllerStore; width: number }) {
  const ref = useRef<HTMLDivElement>(null);
  const orientation = useHostOrientation(ref);
  const { send, error } = useSend(store);
  const seek = useSeek(state, store);
  const d = layout.design;
  const at = d.playback.positions[orientation];
  const duration = finite(state.media?.durationSeconds) > 0 ? finite(state.media?.durationSeconds) : store.mode === "simulation" ? PREVIEW_DURATION : 0;
  return (
    <div ref={ref} className="playback-strip playback-arranged" data-playback-space="">
      {d.showProgress ? (
        <>
          <span className="playback-part timeline-time" data-playback-part="elapsed" style={place(at.elapsed)}>{formatTime(Math.min(seek.position, duration))}</span>
          <div className="playback-part" data-playback-part="timeline" style={place(at.timeline)}>
            <div className="timeline-length" style={{ width: `${width}%` }}><PlaybackTimeline store={store} showTimes={false} /></div>
          </div>
          <span className="playback-part timeline-time" data-playback-part="duration" style={place(at.duration)}>{formatTime(duration)}</span>
        </>
      ) : null}
      {layout.showControls ? (["previous", "play", "next"] as const).map((part) => (
        <div key={part} className="playback-part" data-playback-part={part} style={place(at[part])}>
          <TransportKey part={part} state={state} store={store} send={send} />
        </div>
      )) : null}
      {d.showVolume ? (
        <div className="playback-part" data-playback-part="volume" style={place(at.volume)}><SceneVolume store={store} /></div>
      ) : null}
      {error ? <p className="transport-error" role="alert">{error}</p> : null}
    </div>
  );
}

export function LayoutPlayback({ layout, state, store }: { layout: Layout; state: ControllerState; store: ControllerStore }) {
  const d = layout.design;
  const p = d.playback;
  const duration = finite(state.media?.durationSeconds);
  const width = timelineWidth(p.widthMode, p.width, p.referenceSeconds, duration);
  if (p.mode === "free") return <FreeStrip layout={layout} state={state} store={store} width={width} />;
  return <PlaybackStrip state={state} store={store} controls={layout.showControls} progress={d.showProgress} volume={d.showVolume} timelineWidth={width} />;
}
