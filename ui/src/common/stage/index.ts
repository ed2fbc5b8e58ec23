// The scene catalogue, the orientation rule and observer, and the room/scene key convention.
export * from "./catalogue";
export { useSceneOrientation } from "./orientation";
export { sceneKey, seedSceneKey, stageKey, useStageSetting } from "./keys";
