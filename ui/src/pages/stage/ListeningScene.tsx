// The listening scene of a themed room: the scene's parts at their boxes
// (host overrides, else the catalogue's default for the orientation), the
// themed parts drawn by the stage dispatch and the rest by the host. The
// root publishes what the stage style sheets key on. Remount it (key) when
// the scene id changes, so no stage carries state from another scene.
import { useMemo, useRef, type CSSProperties, type ReactNode } from "react";
import { controller } from "../../common/controller";
import { useControllerState } from "../../common/controller/hooks";
import type { ControllerStore } from "../../common/controller/types";
import { useMotionAllowed } from "../../common/motion";
import { isStagePart, useSceneOrientation, type Box, type Orientation, type SceneRecord } from "../../common/stage";
import { accentColours, themeStore, useFinish } from "../../common/theme";
import { Jacket } from "./art";
import { StagePart } from "./dispatch";
import { JacketSlot } from "./jacketSlot";
import { guardInstrument, type StageTrack } from "./props";
import "./scene.css";

export type HostPart = "artwork" | "type" | "playback" | "visualizer";

export interface ListeningSceneProps {
  scene: SceneRecord;
  track: StageTrack;
  index?: number;
  onInstrument?: (index: number) => void;
  suspended?: boolean;
  editing?: boolean;
  clean?: boolean;
  /** No pointer play (a thumbnail or preview). */
  passive?: boolean;
  intensity?: number;
  /** The player's accent, used as the Default scene's ink. */
  accent?: string;
  /** An arrangement's box for a part, or undefined for the default. */
  boxOf?: (part: string, orientation: Orientation) => Box | undefined;
  /** Part ids not drawn (hidden layers, or hidden artwork, visualizer or playback). */
  hidden?: ReadonlySet<string>;
  /** Drawing order; the environment always comes first. */
  order?: readonly string[];
  /** The host's own parts. */
  renderPart: (part: HostPart, box: Box) => ReactNode;
  className?: string;
  style?: CSSProperties;
  store?: ControllerStore;
}

/** The stage ink: the player accent for Default, the scene's accent on signature colours, else the finish's first colour. */
export function stageInk(scene: SceneRecord, variant: string, finishAccent: string, playerAccent?: string): string {
  if (scene.skin === "modern") return playerAccent ?? "var(--accent, #b7bcff)";
  return variant === "signature" ? scene.accent : finishAccent;
}

const place = (b: Box): CSSProperties => ({ position: "absolute", left: `${b.x}%`, top: `${b.y}%`, width: `${b.width}%`, height: `${b.height}%` });

export function ListeningScene(props: ListeningSceneProps) {
  const { scene, track, index = 0, suspended = false, editing = false, clean = false, passive = false, intensity = 0.75 } = props;
  const ref = useRef<HTMLDivElement>(null);
  const orientation = useSceneOrientation(ref);
  const finish = useFinish(scene.skin);
  const allowed = useMotionAllowed();
  const motion = allowed && finish.fx && !suspended;
  // The scene's ambient light breathes with the music, not through silence.
  const playing = useControllerState(props.store ?? controller).playing;
  const ink = stageInk(scene, finish.variant, accentColours(scene.skin, finish, themeStore().artworkPalette()).accent, props.accent);
  const onInstrument = useMemo(
    () => (editing || clean ? undefined : guardInstrument(scene, props.onInstrument)),
    [scene, props.onInstrument, editing, clean],
  );
  const parts = useMemo(() => {
    const byId = new Map(scene.parts.map((p) => [p.id, p]));
    const ids = props.order?.filter((id) => byId.has(id) && id !== "environment") ?? [];
    const rest = scene.parts.map((p) => p.id).filter((id) => id !== "environment" && !ids.includes(id));
    return ["environment", ...ids, ...rest].map((id) => byId.get(id)!).filter((p) => !props.hidden?.has(p.id));
  }, [scene, props.order, props.hidden]);

  const style = { "--stage-ink": ink, "--stage-intensity": intensity, ...props.style } as CSSProperties;
  return (
    <div ref={ref} className={`listening-scene${props.className ? ` ${props.className}` : ""}`} style={style}
      data-environment={scene.id} data-orientation={orientation} data-motion={motion ? "true" : "false"}
      data-playing={playing ? "true" : "false"} data-editing={editing ? "true" : "false"} data-clean={clean ? "true" : "false"} data-passive={passive ? "true" : "false"}>
      <JacketSlot.Provider value={Jacket}>
      {parts.map((p) => {
        const box = p.fixed ? p.wide : props.boxOf?.(p.id, orientation) ?? p[orientation];
        return (
          <div key={p.id} className="stage-layer" data-part={p.id} style={place(box)}>
            {isStagePart(p.id) ? (
              <StagePart scene={scene} part={p.id} track={track} index={index} onInstrument={onInstrument}
                suspended={suspended} editing={editing} clean={clean} motion={motion} accent={ink}
                intensity={intensity} orientation={orientation} store={props.store} />
            ) : props.renderPart(p.id as HostPart, box)}
          </div>
        );
      })}
      </JacketSlot.Provider>
    </div>
  );
}
