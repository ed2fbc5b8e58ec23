// Surface hooks, colour and media utilities shared by the surfaces.
export * from "./colour";
export { DEFAULT_PALETTE, artworkPalette, palette, useArtworkPalette, type PictureLoader } from "./palette";
export * from "./song";
export { EMPTY_ARTWORK, MASCOT_PICTURE } from "./pictures";
export { VISIBILITY_UNAVAILABLE, visibilitySynchroniser, type VisibilitySynchroniser } from "./visibility";
export { CoverExchangeContext, coverExchange, coverIdentity, useCoverExchange, useCoverExchangeContext, type CoverExchange, type CoverTrack } from "./cover";
export { PLACES, PLACE_KEY, readPlace, usePlace, type Place } from "./place";
export { isExperienceKey, motionEnabled, newestExperience } from "./experienceFlag";
export { focusHandOff } from "./focus";
export {
  DRAFT_UNAVAILABLE, WINDOW_EVENTS_UNAVAILABLE, WINDOW_STATUS_UNAVAILABLE, checkpointWatcher, displayTrack,
  miniDraftSender, release, statusSync, surfaceDeps, surfaceToggle, useSurface, useTrack,
  type CheckpointConditions, type StatusCallbacks, type StatusSync, type SurfaceDeps, type SurfaceToggle,
  type WindowStatus,
} from "./surface";
// Artwork in style values: only data: image addresses or the app's own paths, escaped.
export { cssUrl, safeArtwork, cutText } from "../controller/checks";
