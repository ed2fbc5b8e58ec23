// The small windows at 150 % and 200 % zoom at their real sizes (the mini
// player 480 x 390, the tray panel 380 x 570), in every skin: no control
// collapses, nothing runs off the side, every control can be scrolled to and
// is then on screen and not covered, and the track's texts are not cut.
import { expect } from "./fixtures";
import { eachSurface, SURFACES } from "./surfaces";

const SMALL = SURFACES.filter((s) => s.name === "mini player" || s.name === "tray panel");
const TEXTS = ".mini-title, .mini-artist, .p-title, .p-artist, .tray-title, .tray-artist, .tray-brand small";

for (const zoom of [1.5, 2]) {
  eachSurface(SMALL, async (page) => {
    const faults = await page.evaluate((texts) => {
      const out: string[] = [];
      const label = (el: Element) => `${el.tagName.toLowerCase()}.${[...el.classList].join(".")} "${el.getAttribute("aria-label") ?? el.textContent?.trim().slice(0, 24)}"`;
      const shown = (el: Element) => el.checkVisibility({ visibilityProperty: true }) && !el.closest("[inert], [aria-hidden='true']");
      for (const el of document.querySelectorAll("button, input, select, a[href], [role='slider']")) {
        if (!shown(el)) continue;
        el.scrollIntoView({ block: "nearest", inline: "nearest" });
        const r = el.getBoundingClientRect();
        if (r.width < 12 || r.height < 12) out.push(`${label(el)} collapsed to ${Math.round(r.width)} x ${Math.round(r.height)}`);
        else if (r.left < -1 || r.right > innerWidth + 1 || r.top < -1 || r.bottom > innerHeight + 1) out.push(`${label(el)} off screen`);
        else {
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          if (!hit || (!el.contains(hit) && !hit.contains(el))) out.push(`${label(el)} covered or clipped`);
        }
      }
      for (const el of document.querySelectorAll<HTMLElement>(texts)) {
        if (!shown(el) || !el.textContent?.trim()) continue;
        if (el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1) out.push(`${label(el)} cut`);
      }
      return out;
    }, TEXTS);
    expect(faults).toEqual([]);
  }, {
    viewport: ({ viewport }) => ({ width: Math.round(viewport.width / zoom), height: Math.round(viewport.height / zoom) }),
    deviceScaleFactor: zoom, suffix: ` at ${zoom * 100} %`,
  });
}
