// Motion: the motion rule, track transitions, visualizer presence, interface
// transitions with the skins' keyframes, and the animation gate.
import "./motion.css";
export {
  REDUCED_MOTION_QUERY, motionAllowed, onMotionChange, onReducedMotionChange, prefersReducedMotion, syncMotionAttribute, useMotion,
  useMotionAllowed, useReducedMotion,
} from "./allowed";
export { TrackTransition, sameTrack, useTrackTransition, type TrackLike, type TrackPhase } from "./track";
export { useVisualizerPresence, type Presence } from "./presence";
export {
  interfaceTransition, routeAnimation, routeTarget, skinKeyframes, type SkinKeyframes, type TransitionEnv,
  type TransitionKind,
} from "./transition";
export { animationGate } from "./gate";
