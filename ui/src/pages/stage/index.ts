// The stage framework: props contracts, stage and room dispatch, the listening
// scene host and the jacket chooser.
export * from "./props";
export { ThemeRoom, StagePart, roomBuilt, roomModuleOf, stageBuilt, stageModuleOf } from "./dispatch";
export { ListeningScene, stageInk, type HostPart, type ListeningSceneProps } from "./ListeningScene";
export { Jacket, jacketModuleOf, progressOf, turntableInteractive } from "./art";
export type { JacketProps } from "./registry";
