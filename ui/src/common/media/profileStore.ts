// The local picture store shared by the profile pictures (the mascot, the
// profile and the xp desktop): one IndexedDB database, one object store.
export const PROFILE_DB = "plink-profile";
export const PROFILE_STORE = "images";
const UNAVAILABLE = "Local pictures are unavailable.";


export class PicturesBusy extends Error {
  constructor() {
    super("Local pictures are busy.");
  }
}

export interface PictureChange { key: string; value: string | null }

function openProfile(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let blocked = false;
    const request = factory.open(PROFILE_DB, 1);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(PROFILE_STORE)) db.createObjectStore(PROFILE_STORE);
    };
    request.onblocked = () => {
      blocked = true;
      reject(new PicturesBusy());
    };
    request.onsuccess = () => {
      // A blocked open already failed: let go of the connection it finally got.
      if (blocked) request.result.close();
      else resolve(request.result);
    };
    request.onerror = () => reject(request.error ?? new Error(UNAVAILABLE));
  });
}

/** Reads the given keys and, in the same transaction, writes or deletes one key. */
export async function profileImages(keys: readonly string[], change?: PictureChange,
  factory: IDBFactory | undefined = globalThis.indexedDB): Promise<Map<string, unknown>> {
  if (!factory) throw new Error(UNAVAILABLE);
  const db = await openProfile(factory);
  try {
    return await new Promise<Map<string, unknown>>((resolve, reject) => {
      const found = new Map<string, unknown>();
      const tx = db.transaction(PROFILE_STORE, change ? "readwrite" : "readonly");
      const store = tx.objectStore(PROFILE_STORE);
      for (const key of keys) {
        const get = store.get(key);
        get.onsuccess = () => { if (get.result !== undefined) found.set(key, get.result); };
      }
      if (change) {
        if (change.value === null) store.delete(change.key);
        else store.put(change.value, change.key);
      }
      tx.oncomplete = () => resolve(found);
      tx.onerror = () => reject(tx.error ?? new Error(UNAVAILABLE));
      tx.onabort = () => reject(tx.error ?? new Error(UNAVAILABLE));
    });
  } finally {
    db.close();
  }
}
