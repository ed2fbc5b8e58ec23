// Visualizer looks: the record and its check, the styles, the built-in looks,
// the user's stored library, the exchange file and the mini variant.
export * from "./record";
export { BUILT_IN_NAMES, BUILT_IN_PRESETS, builtInPreset } from "./builtins";
export {
  FILE_TOO_LARGE, FILE_UNSUPPORTED, LIBRARY_FULL, LIBRARY_INVALID, LIBRARY_LIMIT, PRESET_FILE_FORMAT,
  PRESET_FILE_MAX, PRESET_FILE_VERSION, STUDIO_KEY, STUDIO_PREFIX, customPresets, exportPresets, importPresets,
  isStudioKey, legacyRename, mergePresets, miniVariant, normalisePreset, readLibrary, saveLibrary,
  type LibraryRead, type Result,
} from "./library";
export {
  LIBRARY_SESSION_MESSAGE, libraryStore, resetVisualizerLibraryForTests, useVisualizerLibrary, visualizerLibrary,
  type LibraryStore,
} from "./store";
export {
  ACTIVE_PRESET_KEY, ACTIVE_SESSION_MESSAGE, activePreset, activePresetStore, resetActivePresetForTests, useActivePreset,
  type ActivePresetStore,
} from "./active";
