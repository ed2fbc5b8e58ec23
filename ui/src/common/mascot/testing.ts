// Test aids for the mascot picture: picture headers, a small in-memory
// IndexedDB, and broadcast channels shared by several "windows".

export function pngHeader(width: number, height: number): Uint8Array {
  const b = new Uint8Array(33);
  b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(b.buffer).setUint32(16, width);
  new DataView(b.buffer).setUint32(20, height);
  b.set([8, 6, 0, 0, 0], 24);
  return b;
}

/** A JPEG start: an APP0 segment, then a frame header of the given marker. */
export function jpegHeader(width: number, height: number, frame = 0xc0): Uint8Array {
  const app0 = [0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 1, 1, 0, 0, 1, 0, 1, 0, 0];
  const sof = [0xff, frame, 0x00, 0x11, 8, height >> 8, height & 255, width >> 8, width & 255, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1];
  return Uint8Array.from([0xff, 0xd8, ...app0, ...sof, 0xff, 0xd9]);
}

export function pngDataUrl(width: number, height = width): string {
  let raw = "";
  for (const byte of pngHeader(width, height)) raw += String.fromCharCode(byte);
  const body = btoa(raw + "\0\0\0");
  return `data:image/png;base64,${body}`;
}

export const fileOf = (bytes: Uint8Array, type = "image/png") => new Blob([bytes as BlobPart], { type });

type Request = {
  result?: unknown;
  error?: unknown;
  onsuccess?: (() => void) | null;
  onerror?: (() => void) | null;
  onupgradeneeded?: (() => void) | null;
  onblocked?: (() => void) | null;
};

export interface FakeIndexedDB {
  factory: IDBFactory;
  data(name: string, store: string): Map<string, unknown> | undefined;
  /** The next open is blocked; it succeeds later. */
  blockNextOpen(): void;
  /** The next transaction fails. */
  failNextTransaction(): void;
  connections: { closed: boolean }[];
  upgrades: number;
}

export function fakeIndexedDB(): FakeIndexedDB {
  const dbs = new Map<string, { version: number; stores: Map<string, Map<string, unknown>> }>();
  let block = false;
  let fail = false;
  const fake: FakeIndexedDB = {
    connections: [],
    upgrades: 0,
    data: (name, store) => dbs.get(name)?.stores.get(store),
    blockNextOpen: () => { block = true; },
    failNextTransaction: () => { fail = true; },
    factory: {
      open(name: string, version: number) {
        const request: Request = {};
        queueMicrotask(() => {
          const existing = dbs.get(name);
          const db = existing ?? { version: 0, stores: new Map() };
          dbs.set(name, db);
          const connection = {
            closed: false,
            objectStoreNames: { contains: (n: string) => db.stores.has(n) },
            createObjectStore: (n: string) => void db.stores.set(n, new Map()),
            close() { this.closed = true; },
            transaction(storeName: string, mode: string) {
              const ops: (() => void)[] = [];
              const tx: Request & { oncomplete?: (() => void) | null; onabort?: (() => void) | null; objectStore(n: string): unknown } = {
                objectStore(n: string) {
                  const store = db.stores.get(n);
                  if (!store || n !== storeName) throw new DOMException("no store", "NotFoundError");
                  const write = (op: () => void) => {
                    if (mode !== "readwrite") throw new DOMException("read only", "ReadOnlyError");
                    ops.push(op);
                  };
                  return {
                    get(key: string) {
                      const r: Request = {};
                      ops.push(() => { r.result = store.get(key); r.onsuccess?.(); });
                      return r;
                    },
                    put: (value: unknown, key: string) => write(() => void store.set(key, value)),
                    delete: (key: string) => write(() => void store.delete(key)),
                  };
                },
              };
              queueMicrotask(() => {
                if (fail) {
                  fail = false;
                  tx.error = new DOMException("failed", "UnknownError");
                  tx.onerror?.();
                  return;
                }
                for (const op of ops) op();
                tx.oncomplete?.();
              });
              return tx;
            },
          };
          fake.connections.push(connection);
          request.result = connection;
          if (block) {
            block = false;
            request.onblocked?.();
            queueMicrotask(() => request.onsuccess?.());
            return;
          }
          if (db.version < version) {
            db.version = version;
            fake.upgrades += 1;
            request.onupgradeneeded?.();
          }
          request.onsuccess?.();
        });
        return request;
      },
    } as unknown as IDBFactory,
  };
  return fake;
}

/** Broadcast channels of one origin: a message reaches every other channel of the name. */
export function channelHub() {
  const open = new Set<{ name: string; onmessage: ((e: MessageEvent) => void) | null; closed: boolean }>();
  return {
    open,
    channel(name: string) {
      const ch = {
        name,
        closed: false,
        onmessage: null as ((e: MessageEvent) => void) | null,
        postMessage(data: unknown) {
          for (const other of open) {
            if (other !== ch && other.name === name) queueMicrotask(() => other.onmessage?.({ data } as MessageEvent));
          }
        },
        close() { ch.closed = true; open.delete(ch); },
      };
      open.add(ch);
      return ch;
    },
  };
}
