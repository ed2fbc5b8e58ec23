// Every PNG picture the interface ships, drawn at build time.
import { drawAllFish } from "./fish.mjs";
import { drawMibbin } from "./mibbin.mjs";

/** Path under the page's root (no leading "/") to PNG bytes. */
export function drawPictures() {
  return { "brand/mibbin.png": drawMibbin(), ...drawAllFish() };
}
