// Preference storage: the page's storage layer, validated reads, storage-backed
// state, guarded document writes and the experience settings record.
export {
  fromLocalArea, isPlainObject, isUnsafeKey, localArea, memoryBackedLayer, parseStored, setStorageLayer,
  storageLayer, tryRead, type StorageLayer,
} from "./layer";
export {
  DOCUMENT_CHANGED, DOCUMENT_NOT_CONFIRMED, DOCUMENT_NOT_PRESERVED, INVALID_MESSAGE, SESSION_ONLY_MESSAGE,
  guardedWrite, newestVersion, onStorageKey, readValidated, storedState, toJson, useStoredState,
  type Check, type StoredState,
} from "./validated";
export { clampNumber, inRange, isBool, isHexColour, oneOf, optional } from "./checks";
export * from "./experience";
