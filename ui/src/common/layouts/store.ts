// The page's layout library: read once per page load, shared by the full-screen
// player, Player Studio and the studios, following other windows' writes.
import { useSyncExternalStore } from "react";
import { storageLayer, type StorageLayer } from "../storage/layer";
import { onStorageKey, storedState, type StoredState } from "../storage/validated";
import { DESTINATION_KEY, FOLLOW, isDestination, type Destination } from "./destination";
import {
  BACKUP_KEY, DRAFT_KEY, editFromLayout, LIBRARY_KEY, readBackup, readStored, restoredName, TEXT, writeDraft,
  writeLibrary, type BackupRead, type KeyRead,
} from "./library";
import type { Layout } from "./record";

export interface LayoutSnapshot {
  library: readonly Layout[];
  draft: Layout;
  /** The draft before the last edit from another layout. */
  previous: Layout | null;
  destination: Destination;
  /** The first storage message of the player layouts, empty when all is well. */
  message: string;
}

/** What every page that asks for editFrom says when it answers false. */
export const DRAFT_SWITCH_FAILED = "Could not switch drafts. Your current draft is unchanged.";

export interface LayoutStore {
  snapshot(): LayoutSnapshot;
  subscribe(listener: () => void): () => void;
  /** Replaces the draft; answers the failure text, empty when it applied. */
  setDraft(draft: Layout): string;
  setLibrary(library: readonly Layout[]): string;
  setDestination(destination: Destination): void;
  /** Makes another layout the draft, backing up the current one; false when the draft is unchanged. */
  editFrom(layout: Layout): boolean;
  restorePrevious(): boolean;
  /** Reads the library and draft again (another window wrote them). */
  reload(): void;
  dispose(): void;
}

export function createLayoutStore(layer: StorageLayer = storageLayer()): LayoutStore {
  let stored = readStored(layer);
  let libraryRead: KeyRead = stored.libraryRead;
  let draftRead: KeyRead = stored.draftRead;
  let backup: BackupRead = readBackup(layer);
  const destination: StoredState<Destination> = storedState(DESTINATION_KEY, FOLLOW, isDestination, layer);
  const messages = { edit: "", draft: "", library: "" };
  let library: readonly Layout[] = stored.library;
  let draft: Layout = stored.draft;
  let snap: LayoutSnapshot | null = null;
  const listeners = new Set<() => void>();

  const message = () => [
    messages.edit, messages.draft, messages.library,
    backup.unreadable ? TEXT.backupUnreadable : "",
    destination.message(),
    libraryRead.unreadable || draftRead.unreadable ? TEXT.unreadable : "",
    libraryRead.repair || draftRead.repair ? TEXT.awaitingRepair : "",
  ].find((t) => t) ?? "";

  const notify = () => {
    snap = null;
    for (const l of [...listeners]) l();
  };
  const stopDestination = destination.subscribe(notify);

  const api: LayoutStore = {
    snapshot() {
      snap ??= { library, draft, previous: backup.value, destination: destination.value(), message: message() };
      return snap;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    setDraft(next) {
      const result = writeDraft(layer, draftRead, next);
      messages.draft = result.message;
      if (result.applied) draft = next;
      notify();
      return result.applied ? "" : result.message;
    },
    setLibrary(next) {
      const result = writeLibrary(layer, libraryRead, next);
      messages.library = result.message;
      if (result.applied) library = [...next];
      notify();
      return result.applied ? "" : result.message;
    },
    setDestination(next) {
      destination.set(next);
    },
    editFrom(layout) {
      const outcome = editFromLayout(layer, draftRead, backup, draft, layout);
      messages.edit = outcome.ok ? "" : outcome.message;
      if (outcome.ok) {
        messages.draft = outcome.message;
        draft = outcome.draft;
      }
      notify();
      return outcome.ok;
    },
    restorePrevious() {
      if (!backup.value) return false;
      return api.editFrom(restoredName(backup.value, library));
    },
    reload() {
      if (layer.held(LIBRARY_KEY) && layer.held(DRAFT_KEY)) return;
      stored = readStored(layer);
      if (!layer.held(LIBRARY_KEY)) {
        libraryRead = stored.libraryRead;
        library = stored.library;
      }
      if (!layer.held(DRAFT_KEY)) {
        draftRead = stored.draftRead;
        draft = stored.draft;
      }
      if (!layer.held(BACKUP_KEY)) backup = readBackup(layer);
      destination.reload();
      notify();
    },
    dispose() {
      stopDestination();
      stopStorage();
      listeners.clear();
    },
  };
  const ours = (key: string | null) => key === null || key === LIBRARY_KEY || key === DRAFT_KEY || key === BACKUP_KEY
    || key === DESTINATION_KEY;
  const stopStorage = onStorageKey(ours, () => api.reload());
  return api;
}

let page: LayoutStore | null = null;

/** The page's one store, read on first use. */
export function layoutStore(): LayoutStore {
  page ??= createLayoutStore();
  return page;
}

export function resetLayoutStoreForTests(): void {
  page?.dispose();
  page = null;
}

export function useLayouts(store: LayoutStore = layoutStore()): LayoutSnapshot {
  return useSyncExternalStore(store.subscribe, store.snapshot, store.snapshot);
}
