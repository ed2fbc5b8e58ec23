// Every PNG picture the interface ships, drawn at build time.
import { drawAllFish } from "./fish.mjs";
import { drawMibbin } from "./mibbin.mjs";
import { CARD_SHADOW, CONSOLE_SCOPE_SHADOW, COVER_SHADOW, drawDropShadow, SEA_SCOPE_SHADOW, SKY_SCOPE_SHADOW } from "./shadow.mjs";
import { drawStripes, GRILLE_STRIPES } from "./stripes.mjs";

/** Path under the page's root (no leading "/") to PNG bytes. */
export function drawPictures() {
  return { "brand/mibbin.png": drawMibbin(), "shadow/cover.png": drawDropShadow(COVER_SHADOW),
    "shadow/console-scope.png": drawDropShadow(CONSOLE_SCOPE_SHADOW), "shadow/sea-scope.png": drawDropShadow(SEA_SCOPE_SHADOW),
    "shadow/sky-scope.png": drawDropShadow(SKY_SCOPE_SHADOW), "shadow/card.png": drawDropShadow(CARD_SHADOW), "hifi/grille.png": drawStripes(GRILLE_STRIPES),
    ...drawAllFish() };
}
