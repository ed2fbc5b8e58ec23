// The user's layout library and the Player Studio draft in local storage:
// reading every older version with salvage and renames, guarded writes that
// keep damaged documents for repair, and the before-edit backup.
import { guardedWrite } from "../storage/validated";
import { parseStored, type StorageLayer } from "../storage/layer";
import { builtInLayout, GALLERY, isBuiltInName, isBuiltInRoom } from "./builtins";
import { isLayout, normaliseLayout, sameLayout, sameName, type Layout } from "./record";

export const STORE_VERSION = 11;
export const LIBRARY_LIMIT = 30;
export const DOCUMENT_MAX = 524288;
export const LIBRARY_PREFIX = "qrv2.player.library.v";
export const DRAFT_PREFIX = "qrv2.player.active.v";
export const LIBRARY_KEY = `${LIBRARY_PREFIX}${STORE_VERSION}`;
export const DRAFT_KEY = `${DRAFT_PREFIX}${STORE_VERSION}`;
export const BACKUP_KEY = "qrv2.player.before-edit.v1";

export const TEXT = {
  tooLarge: "Document is too large",
  readFailed: "Read failed. Reopen this workspace before writing.",
  sessionOnly: "Storage unavailable. Changes apply for this session only.",
  invalidDraft: "Could not apply this composition.",
  invalidLibrary: "Could not save these layouts.",
  cannotConfirm: "Cannot confirm the saved drafts.",
  backupFailed: "Could not back up the draft. Your current draft is unchanged.",
  draftFailed: "Could not save the new draft. Your current draft is unchanged.",
  backupUnreadable: "Previous draft unavailable. Reopen the app to retry.",
  unreadable: "Some stored layouts are unavailable. Reopen the app to retry. Affected changes are session only.",
  awaitingRepair: "Some layouts could not be read. The original data will be kept when saving.",
} as const;

/** The canonical record; a built-in room's name marks the layout as a room. */
export const normalise = (layout: Layout): Layout => normaliseLayout(layout, isBuiltInRoom);

export function isLibrary(v: unknown): v is Layout[] {
  if (!Array.isArray(v) || v.length > LIBRARY_LIMIT || !v.every(isLayout)) return false;
  const names = new Set(v.map((l) => l.name.trim().toLowerCase()));
  return names.size === v.length;
}

/** What one key held when it was read. */
export interface KeyRead {
  /** The raw text of the current version: the compare-and-swap base of the next write. */
  revision: string | null;
  /** The current version held something that was not taken as it was: writes keep a recovery copy. */
  repair: boolean;
  /** The key could not be read at all: writes are refused. */
  unreadable: boolean;
}

interface Found<T> { value: T; version: number }

function readVersions<T>(layer: StorageLayer, prefix: string, take: (v: unknown) => T | null,
  read: KeyRead): Found<T> | null {
  for (let version = STORE_VERSION; version >= 1; version -= 1) {
    let text: string | null;
    try {
      text = layer.read(`${prefix}${version}`);
    } catch {
      if (version === STORE_VERSION) read.unreadable = true;
      continue;
    }
    if (version === STORE_VERSION) read.revision = text;
    if (text === null || text === "" || text.length > DOCUMENT_MAX) {
      if (version === STORE_VERSION && text !== null) read.repair = true;
      continue;
    }
    const parsed = parseStored(text);
    const value = parsed === undefined ? null : take(parsed);
    if (value !== null) return { value, version };
    if (version === STORE_VERSION) read.repair = true;
  }
  return null;
}

/** The library as stored: whole when valid, else its valid layouts (first of a name, up to 30). */
function takeLibrary(v: unknown, salvaged: { used: boolean }): Layout[] | null {
  if (isLibrary(v)) return v;
  if (!Array.isArray(v)) return null;
  const seen = new Set<string>();
  const kept: Layout[] = [];
  for (const entry of v) {
    if (kept.length >= LIBRARY_LIMIT) break;
    if (!isLayout(entry)) continue;
    const key = entry.name.trim().toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    kept.push(entry);
  }
  if (kept.length === 0) return null;
  salvaged.used = true;
  return kept;
}

/** Library names that a built-in took are renamed " (saved)", " (saved 2)"… */
export function renameCollisions(list: readonly Layout[]): { layouts: Layout[]; renames: Map<string, string> } {
  const renames = new Map<string, string>();
  const taken = new Set(list.map((l) => l.name.trim().toLowerCase()));
  const layouts = list.map((layout) => {
    const name = layout.name.trim();
    if (!isBuiltInName(name)) return layout;
    const base = name.slice(0, 35);
    let next = `${base} (saved)`;
    for (let n = 2; taken.has(next.toLowerCase()) || isBuiltInName(next); n += 1) next = `${base} (saved ${n})`;
    taken.add(next.toLowerCase());
    renames.set(name.toLowerCase(), next);
    return { ...layout, name: next };
  });
  return { layouts, renames };
}

export interface StoredLayouts {
  library: Layout[];
  draft: Layout;
  libraryRead: KeyRead;
  draftRead: KeyRead;
}

const freshRead = (): KeyRead => ({ revision: null, repair: false, unreadable: false });

function safeNormalise(layout: Layout): Layout | null {
  try {
    return normalise(layout);
  } catch {
    return null;
  }
}

/** Reads the library and the draft, every version from the newest down. */
export function readStored(layer: StorageLayer): StoredLayouts {
  const libraryRead = freshRead();
  const salvaged = { used: false };
  const foundLibrary = readVersions(layer, LIBRARY_PREFIX, (v) => takeLibrary(v, salvaged), libraryRead);
  if (salvaged.used && foundLibrary?.version === STORE_VERSION) libraryRead.repair = true;
  const { layouts, renames } = renameCollisions(foundLibrary?.value ?? []);
  const library = layouts.map(safeNormalise).filter((l): l is Layout => l !== null);

  const draftRead = freshRead();
  const foundDraft = readVersions(layer, DRAFT_PREFIX, (v) => (isLayout(v) ? v : null), draftRead);
  let draft = GALLERY;
  if (foundDraft) {
    let map = renames;
    const libraryVersion = foundLibrary?.version ?? 0;
    // A draft written beside an older library follows that library's renames.
    if (foundDraft.version < libraryVersion) map = renameCollisions(readAt(layer, foundDraft.version) ?? []).renames;
    const renamed = map.get(foundDraft.value.name.trim().toLowerCase());
    draft = safeNormalise(renamed ? { ...foundDraft.value, name: renamed } : foundDraft.value) ?? GALLERY;
  }
  return { library, draft, libraryRead, draftRead };
}

function readAt(layer: StorageLayer, version: number): Layout[] | null {
  try {
    const text = layer.read(`${LIBRARY_PREFIX}${version}`);
    if (text === null || text.length > DOCUMENT_MAX) return null;
    const parsed = parseStored(text);
    return parsed === undefined ? null : takeLibrary(parsed, { used: false });
  } catch {
    return null;
  }
}

export interface WriteResult {
  /** Empty on a durable write; else the text to show. */
  message: string;
  /** The value is in effect for this window (durably or for the session). */
  applied: boolean;
}

/** Writes one document at the current version over what this window last read or wrote. */
export function writeDocument(layer: StorageLayer, key: string, read: KeyRead, value: unknown): WriteResult {
  if (read.unreadable) return { message: TEXT.readFailed, applied: true };
  const text = JSON.stringify(value);
  if (text.length > DOCUMENT_MAX) return { message: TEXT.tooLarge, applied: false };
  const error = guardedWrite(layer, key, read.revision, text, read.repair);
  if (error) return { message: error, applied: false };
  read.revision = text;
  read.repair = false;
  return { message: layer.held(key) ? TEXT.sessionOnly : "", applied: true };
}

export function writeLibrary(layer: StorageLayer, read: KeyRead, library: readonly Layout[]): WriteResult {
  if (!isLibrary(library)) return { message: TEXT.invalidLibrary, applied: false };
  return writeDocument(layer, LIBRARY_KEY, read, library.map(normalise));
}

export function writeDraft(layer: StorageLayer, read: KeyRead, draft: Layout): WriteResult {
  if (!isLayout(draft) || safeNormalise(draft) === null) return { message: TEXT.invalidDraft, applied: false };
  return writeDocument(layer, DRAFT_KEY, read, normalise(draft));
}

// The before-edit backup.

export interface BackupRead { value: Layout | null; revision: string | null; unreadable: boolean }

export function readBackup(layer: StorageLayer): BackupRead {
  try {
    const text = layer.read(BACKUP_KEY);
    const parsed = text === null ? null : parseStored(text);
    const value = isLayout(parsed) ? safeNormalise(parsed) : null;
    return { value, revision: text, unreadable: false };
  } catch {
    return { value: null, revision: null, unreadable: true };
  }
}

export interface EditOutcome { ok: boolean; message: string; draft: Layout; previous: Layout | null }

/**
 * Replaces the draft with another layout, keeping the current one as the
 * previous draft. The draft key must still hold what this window wrote.
 */
export function editFromLayout(layer: StorageLayer, draftRead: KeyRead, backup: BackupRead, current: Layout,
  layout: Layout): EditOutcome {
  const next = safeNormalise(layout);
  if (!next) return { ok: false, message: TEXT.invalidDraft, draft: current, previous: backup.value };
  if (sameLayout(next, current)) return { ok: true, message: "", draft: current, previous: backup.value };
  const fail = (message: string): EditOutcome => ({ ok: false, message, draft: current, previous: backup.value });

  let stillOurs: boolean;
  try {
    stillOurs = !draftRead.unreadable && layer.read(DRAFT_KEY) === draftRead.revision;
  } catch {
    stillOurs = false;
  }
  if (!stillOurs || backup.unreadable) return fail(TEXT.backupFailed);
  const hadBackup = backup.revision;
  const backupText = JSON.stringify(current);
  if (guardedWrite(layer, BACKUP_KEY, backup.revision, backupText, false) !== "") return fail(TEXT.backupFailed);
  backup.revision = backupText;

  const written = writeDraft(layer, draftRead, next);
  if (!written.applied) {
    if (hadBackup !== null && guardedWrite(layer, BACKUP_KEY, backupText, hadBackup, false) === "") backup.revision = hadBackup;
    return fail(TEXT.draftFailed);
  }
  backup.value = current;
  return { ok: true, message: written.message, draft: next, previous: current };
}

/** The previous draft as it comes back: renamed " (restored)" when a different saved layout has its name. */
export function restoredName(previous: Layout, library: readonly Layout[]): Layout {
  const clash = library.find((l) => sameName(l.name, previous.name));
  if (!clash || sameLayout(normalise(clash), normalise(previous))) return previous;
  const base = `${previous.name.trim().slice(0, 33)} (restored)`;
  const taken = (name: string) => library.some((l) => sameName(l.name, name)) || builtInLayout(name) !== null;
  let name = base;
  for (let n = 2; taken(name); n += 1) name = `${base} ${n}`;
  return { ...previous, name };
}
