// What every stage (a themed part of the listening scene) and every room (the
// theme deck of the home page) receives. Hosts build these; modules only read.
import type { ReactNode } from "react";
import type { ControllerStore } from "../../common/controller/types";
import { validInstrument, type Orientation, type SceneRecord, type StagePartId } from "../../common/stage";
import type { ThemeId } from "../../common/theme/themes";

/** The display track after the host's track-change transition. */
export interface StageTrack { title: string; artist: string; album: string; artwork: string }

export interface StageProps {
  scene: SceneRecord;
  part: StagePartId;
  track: StageTrack;
  /** The arrangement's instrument index (0 by default). */
  index: number;
  /** Switches the scene's instrument; absent while editing or with the controls hidden. */
  onInstrument?: (index: number) => void;
  /** Stop every loop and frame read, keep the last picture. */
  suspended: boolean;
  /** The layout is being arranged: hide own controls, ignore gestures. */
  editing: boolean;
  /** Controls hidden: hide secondary controls. */
  clean: boolean;
  /** Animation allowed (motion setting, no reduced motion, finish effects on, not suspended). */
  motion: boolean;
  /** The stage ink. */
  accent: string;
  /** 0..1, 0.75 by default. */
  intensity: number;
  orientation: Orientation;
  store?: ControllerStore;
}

export interface RoomProps {
  skin: ThemeId;
  track: StageTrack;
  /** The skin's instrument (meter) index. */
  index: number;
  /** The instrument is shown. */
  visible: boolean;
  fullscreen: boolean;
  clean: boolean;
  suspended: boolean;
  /** The instrument in its case with its buttons, or null where the skin has none. */
  scope: ReactNode;
  /** class deck-song: artwork, title, artist. */
  song: ReactNode;
  /** class deck-transport: the workspace transport. */
  controls: ReactNode;
  /** class deck-jacket, for retro, y2k, myspace and risograph only. */
  jacket: ReactNode;
  /** Switches the skin's instrument (the deck's meter choice). */
  onInstrument?: (index: number) => void;
  store?: ControllerStore;
}

/** The host's instrument switch, passing on only integers inside the scene's instrument list. */
export function guardInstrument(scene: SceneRecord, onInstrument?: (index: number) => void): ((index: number) => void) | undefined {
  if (!onInstrument) return undefined;
  return (index: number) => {
    if (validInstrument(scene, index)) onInstrument(index);
  };
}
