// Where each stage, room and jacket module lives. Every module is
// its own chunk, fetched the first time it must be drawn; an entry that is
// still null is not built yet, and its hosts draw their plain layout instead.
// To add one: point its entry at `() => import("./folder/Module").then((m) => m.Export)`.
import type { ComponentType } from "react";
import type { ThemeId } from "../../common/theme/themes";
import type { RoomProps, StageProps, StageTrack } from "./props";

export type Loader<P> = () => Promise<ComponentType<P>>;

export type StageModule = "nature" | "personal" | "physical" | "signal";
export type RoomModule = "folio" | "anime" | "cyber" | "mechanical" | "workstation" | "profile" | "tidepool" | "biosphere";
export type JacketModule = "tape" | "popDeck" | "turntable" | "titles";

export interface JacketProps {
  skin: ThemeId;
  track: StageTrack;
  playing: boolean;
  /** Position over duration, 0..1; null without a duration. */
  progress: number | null;
  interactive: boolean;
  className?: string;
}

export const STAGE_LOADERS: Record<StageModule, Loader<StageProps> | null> = {
  nature: () => import("./nature/NatureStage").then((m) => m.Nature),
  personal: () => import("./personal/PersonalStage").then((m) => m.Personal),
  physical: () => import("./physical/PhysicalStage").then((m) => m.Physical),
  signal: () => import("./signal/SignalStage").then((m) => m.Signal),
};

export const ROOM_LOADERS: Record<RoomModule, Loader<RoomProps> | null> = {
  folio: () => import("./home/rooms").then((m) => m.Folio),
  anime: () => import("./anime/AnimeRoom").then((m) => m.AnimeRoom),
  cyber: () => import("./signal/CyberRoom").then((m) => m.CyberRoom),
  mechanical: () => import("./physical/Mechanical").then((m) => m.Mechanical),
  workstation: () => import("./xp/Workstation").then((m) => m.Workstation),
  profile: () => import("./personal/Worlds").then((m) => m.Profile),
  tidepool: () => import("./nature/Tidepool").then((m) => m.Tidepool),
  biosphere: () => import("./home/rooms").then((m) => m.Biosphere),
};

export const JACKET_LOADERS: Record<JacketModule, Loader<JacketProps> | null> = {
  tape: () => import("./physical/TapeJacket").then((m) => m.TapeJacketView),
  popDeck: () => import("./deck/PopDeck").then((m) => m.PopDeck),
  turntable: () => import("./physical/Turntable").then((m) => m.TurntableView),
  titles: () => import("./deck/TitleSystems").then((m) => m.TitleSystems),
};
