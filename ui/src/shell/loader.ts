// The chunk loader: every lazy load of the interface comes through here (the
// build routes its lazy imports to loadChunk). It puts the chunk's files in
// the head first, waits for its style sheets so a view never renders
// unstyled, and only then imports the chunk.

/** Paths this page has asked for already, so each file is requested once. */
const requested = new Set<string>();
/** Style sheets still loading: a second chunk that needs one waits for it too. */
const loading = new Map<string, Promise<void>>();

/** The event announced for each failure; a listener may cancel it. */
export const LOAD_ERROR_EVENT = "vite:preloadError";

function announce(error: unknown): void {
  const event = new Event(LOAD_ERROR_EVENT, { cancelable: true }) as Event & { payload?: unknown };
  event.payload = error;
  window.dispatchEvent(event);
  if (!event.defaultPrevented) throw error;
}

function cspNonce(): string | null {
  const meta = document.querySelector<HTMLMetaElement>('meta[property="csp-nonce"]');
  return meta?.nonce || meta?.getAttribute("nonce") || null;
}

function hasLink(href: string, css: boolean): boolean {
  for (const link of Array.from(document.getElementsByTagName("link"))) {
    if (link.href !== href) continue;
    if (!css || link.rel === "stylesheet") return true;
  }
  return false;
}

function request(file: string, nonce: string | null): Promise<void> | undefined {
  const path = "/" + file.replace(/^\/+/, "");
  if (requested.has(path)) return loading.get(path);
  requested.add(path);
  const css = path.endsWith(".css");
  const href = new URL(path, document.baseURI).href;
  if (hasLink(href, css)) return undefined;

  const link = document.createElement("link");
  if (css) {
    link.rel = "stylesheet";
  } else {
    link.rel = "modulepreload";
    link.as = "script";
  }
  link.crossOrigin = "";
  link.href = href;
  if (nonce) link.setAttribute("nonce", nonce);
  document.head.appendChild(link);
  if (!css) return undefined;

  const settled = new Promise<void>((resolve, reject) => {
    const settle = (e: Event) => {
      link.removeEventListener("load", settle);
      link.removeEventListener("error", settle);
      loading.delete(path);
      if (e.type === "load") return resolve();
      // Forget the failed sheet entirely: a retry must fetch it again rather
      // than find it "requested" or "already linked" and skip it.
      requested.delete(path);
      link.remove();
      reject(new Error(`Unable to preload CSS for ${path}`));
    };
    link.addEventListener("load", settle);
    link.addEventListener("error", settle);
  });
  loading.set(path, settled);
  return settled;
}

/**
 * Loads one chunk: `importer` performs the module import, `deps` are the
 * files (relative to the origin's root) that must be present before it runs.
 */
export async function loadChunk<T>(importer: () => Promise<T>, deps?: readonly string[]): Promise<T> {
  if (deps && deps.length > 0) {
    const nonce = cspNonce();
    const pending = deps.map((file) => request(file, nonce)).filter((p): p is Promise<void> => p !== undefined);
    const settled = await Promise.allSettled(pending);
    for (const result of settled) {
      if (result.status === "rejected") announce(result.reason);
    }
  }
  try {
    return await importer();
  } catch (error) {
    announce(error);
    // A listener cancelled the failure: the caller gets no module.
    return undefined as T;
  }
}

/** Tests only: forget what this page has requested. */
export function resetRequested(): void {
  requested.clear();
  loading.clear();
}
