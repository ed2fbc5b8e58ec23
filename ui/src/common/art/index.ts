// Edition art and the orbital sky.
export { BRAND_PICTURE, Cosmos, EditionArt, GlassArt, PrintArt, SignalArt, editionKind, type EditionKind } from "./edition";
export { documentSky, isSky, type Sky } from "./plate";
export { range } from "./range";
export { STILL_ART_ATTRIBUTE, stillArt } from "./stillArt";
