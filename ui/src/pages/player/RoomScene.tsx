// A room scene of the full-screen player: a layout whose arrangement names a
// room is drawn by the stage framework, with the player's own artwork,
// credits, visualizer and playback parts at the arrangement's boxes (else
// the room's defaults).
import type { Layout } from "../../common/layouts";
import type { ControllerState, ControllerStore } from "../../common/controller/types";
import { useTrackTransition } from "../../common/motion";
import { sceneById, type SceneRecord } from "../../common/stage";
import { ListeningScene, stageBuilt } from "../stage";
import { BUILT_IN_PRESETS, type Preset } from "../../common/presets";
import { useWindowHidden } from "../../common/render";
import { Visualizer } from "../../common/visualizer";
import { Artwork } from "./parts";
import { LayoutPlayback } from "./LayoutPlayback";
import type { ShownTrack } from "./Scene";

/** The scene a layout draws, when its room's stages are built. */
export function roomSceneOf(layout: Layout): SceneRecord | null {
  const scene = layout.arrangement ? sceneById(layout.arrangement.id) : null;
  return scene && stageBuilt(scene.id) ? scene : null;
}

export interface RoomSceneProps {
  layout: Layout;
  scene: SceneRecord;
  track: ShownTrack;
  state: ControllerState;
  store: ControllerStore;
  index: number;
  onInstrument?: (index: number) => void;
  transport: boolean;
  clean: boolean;
  suspended?: boolean;
  /** The look of the visualizer part. */
  preset?: Preset;
  /** Player Studio arranges the parts: stages hide their own controls. */
  editing?: boolean;
}

export function RoomScene({ layout, scene, track, state, store, index, onInstrument, transport, clean, suspended = false,
  preset = BUILT_IN_PRESETS[0], editing = false }: RoomSceneProps) {
  const windowHidden = useWindowHidden();
  const shown = useTrackTransition(track);
  const drawn = shown.track;
  const arrangement = layout.arrangement;
  const layers = arrangement?.layers ?? {};
  const hidden = new Set(Object.keys(layers).filter((id) => layers[id]?.hidden));
  if (!layout.showArtwork) hidden.add("artwork");
  if (!layout.showVisualizer) hidden.add("visualizer");
  const d = layout.design;
  return (
    <ListeningScene key={scene.id} className="player-scene room-scene" scene={scene} track={drawn} index={index}
      onInstrument={onInstrument} clean={clean} editing={editing} suspended={suspended} store={store} intensity={arrangement?.intensity ?? 0.75}
      order={arrangement?.order} hidden={hidden} boxOf={(part, orientation) => layers[part]?.[orientation]}
      renderPart={(part) => {
        switch (part) {
          case "artwork": return <Artwork src={drawn.artwork} className="scene-cover" alt="Album artwork" />;
          case "type": return (
            <div className="scene-copy">
              <h2 className="scene-title">{drawn.title}</h2>
              <p className="scene-artist">{drawn.artist}</p>
              {layout.showAlbum && drawn.album ? <p className="scene-album">{drawn.album}</p> : null}
            </div>
          );
          case "visualizer": return <Visualizer preset={preset} store={store} suspended={suspended || windowHidden} />;
          case "playback": return transport && (layout.showControls || d.showProgress || d.showVolume)
            ? <LayoutPlayback layout={layout} state={state} store={store} />
            : null;
        }
      }} />
  );
}
