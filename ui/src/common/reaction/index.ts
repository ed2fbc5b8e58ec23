// Audio reaction engines: beats, onsets, ripples, colour motion, palette
// cycling, spectral history and an energy clock, each fed the service's frames.
export { BeatDetector, OnsetDetector, emptyReaction, type Reaction, type Source } from "./beat";
export { RippleField, WaterEngine, rippleHeight, type Ripple, type WaterSample } from "./water";
export { ColourMotion, PaletteCycler, brightenArtwork, type ColourSample, type CycleMode } from "./colour";
export { EnergyClock, HISTORY_COLUMNS, HISTORY_ROWS, SpectralHistory } from "./history";
export { bandLevels, clamp01, hash, hsvHex, mixHex, parseHex, releaseSmoothing, smoothstep, type Levels } from "./util";
