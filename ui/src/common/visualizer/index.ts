// The music visualizer: its component, canvas painters and geometry.
export { Visualizer, accessibleName, badgePicture, effectivePreset, EMPTY_ARTWORK, FALLBACK_DESCRIPTION, MASCOT, type VisualizerProps } from "./Visualizer";
export { drawingOf, paintCanvas, rimColour, type Draw, type PaintInput } from "./canvas";
export { bars, centreGeometry, haloRing, level, neonLines, particles, readRow, waveLine, type CentreGeometry } from "./geometry";
export { buildScene, centreRadius, clampAspect, type SceneInput, type SceneResult } from "./scene";
export { FrameLoop, IDLE_RELEASE_MS, SignalSampler, canvasPixels, idleRelease, paintedAt, startRecording } from "./loop";
export { chooseRenderer, type RendererKind } from "./loop";
export { READOUT_TEXTS, SceneReadouts, sourceLabel, updateReadouts } from "./readouts";
export { GpuKeeper } from "./gpu";
export { drawingContext } from "./painter";
