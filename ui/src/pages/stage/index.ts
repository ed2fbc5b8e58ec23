// The stage framework: props contracts, stage and room dispatch, the listening
// scene host, and the edition art and jacket choosers.
export * from "./props";
export { ThemeRoom, StagePart, roomBuilt, roomModuleOf, stageBuilt, stageModuleOf } from "./dispatch";
export { ListeningScene, stageInk, type HostPart, type ListeningSceneProps } from "./ListeningScene";
export { EditionArt, Jacket, artModuleOf, jacketModuleOf, progressOf, turntableInteractive } from "./art";
export type { ArtProps, JacketProps } from "./registry";
