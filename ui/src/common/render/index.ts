// Render policy and frame budget: the stored policy, the quality table, band
// smoothing, the frame pacer and the canvas plate.
export {
  CAPS, DEFAULT_POLICY, POLICY_KEY, QUALITIES, QUALITY_TABLE, RENDERERS, RESOLUTIONS, applyPolicy, budget, changePolicy,
  createPolicyStore, frameRate, isRenderPolicy, policy, policyStatus, renderPolicy, retryPolicy, usePolicy, usePolicyStatus,
  type Budget, type Cap, type PolicyApplied, type PolicyStatus, type PolicyStore, type Quality, type RenderPolicy, type Renderer,
  type Resolution,
} from "./policy";
export {
  BANDS, DEFAULT_TUNING, FrameWake, browserFrames, createPacer, resample, smoothFrame, type BandTuning, type FrameHost, type FramePacer,
  type SmoothedFrame,
} from "./frame";
export { pixelRatio, plateBudget, useCanvasPlate, type PlatePaint } from "./plate";
export { WINDOW_HIDDEN_ATTRIBUTE, WINDOW_RESTORED_EVENT, onWindowShown, useWindowHidden, windowHidden } from "./hidden";
export { HeldBox, holdBox, useHeldBox, useLaidOutAlone } from "./heldBox";
export { MovingRange, type MovingRangeProps } from "./movingRange";
