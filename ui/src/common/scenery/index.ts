// Still scenery: pictures painted once and shown under moving content.
export { StillBackground } from "./StillBackground";
export { StillBoxes } from "./StillBoxes";
export { OWN_BACKGROUND_ATTRIBUTE, keepOwnBackground, ownBackground, type OwnBackgroundOptions } from "./ownBackground";
export {
  STILL_ATTRIBUTE, backgroundPicture, deviceRatio, escapeXml, htmlPicture, layersOf, loadPicture, onScaleChange, overlayOf, paintPicture, stillBackground, type Layers, type Overlay,
  type PictureLoader, type StillBackgroundHandle, type StillBackgroundOptions,
} from "./stillBackground";
export { STILL_BOXES_ATTRIBUTE, boxesPicture, shadowReach, stillBoxes, type StillBox, type StillBoxesHandle } from "./stillBoxes";
export { COVERED_ATTRIBUTE, coveredParts, coversUnder, holdCovered } from "./covered";
export { coverWall, holdWallHoles, underCover, wallClip, type Box } from "./wallHoles";
