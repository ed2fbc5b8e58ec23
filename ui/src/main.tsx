// The entry module of every window.
import { installPreloadFallback } from "./shell/preloadFallback";
import { startPage } from "./shell/page";

export { loadChunk } from "./shell/loader";
export { lazyView } from "./shell/lazyView";

installPreloadFallback();
void startPage(document.getElementById("root")!);
