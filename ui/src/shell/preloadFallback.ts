// For webviews without rel="modulepreload": fetch each such link's target
// ourselves so the module is warm when it is imported.
function fetchOptions(link: HTMLLinkElement): RequestInit {
  const init: RequestInit = {};
  if (link.integrity) init.integrity = link.integrity;
  if (link.referrerPolicy) init.referrerPolicy = link.referrerPolicy as ReferrerPolicy;
  // The attribute as written: an empty one means a same-origin module fetch.
  const mode = link.getAttribute("crossorigin");
  if (mode === "use-credentials") init.credentials = "include";
  else if (mode === "anonymous") init.credentials = "omit";
  else init.credentials = "same-origin";
  return init;
}

export function supportsModulePreload(doc: Document = document): boolean {
  const list = doc.createElement("link").relList;
  return Boolean(list && list.supports && list.supports("modulepreload"));
}

/** Installs the fallback when needed; returns whether it was installed. */
export function installPreloadFallback(
  doc: Document = document,
  fetcher: (url: string, init: RequestInit) => Promise<unknown> = (url, init) => fetch(url, init),
): boolean {
  if (supportsModulePreload(doc)) return false;
  const done = new WeakSet<HTMLLinkElement>();
  const take = (link: HTMLLinkElement) => {
    if (link.rel !== "modulepreload" || done.has(link) || !link.href) return;
    done.add(link);
    void fetcher(link.href, fetchOptions(link)).catch(() => undefined);
  };
  doc.querySelectorAll<HTMLLinkElement>('link[rel="modulepreload"]').forEach(take);
  new MutationObserver((records) => {
    for (const record of records) {
      record.addedNodes.forEach((node) => {
        if (node instanceof HTMLLinkElement) take(node);
      });
    }
  }).observe(doc, { childList: true, subtree: true });
  return true;
}
