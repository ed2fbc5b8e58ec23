// Shows the record's spin steps from pictures while the console drives them: the live record stays for
// everything else (a hand turn, an exchange, a size that has not settled, an engine that cannot picture it).
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { StepPictures, pixelBox, recordRules, translation, type Box } from "./recordSteps";

/** Set on the console while its record is shown from pictures. */
export const PICTURED = "data-pictured";
/** How long a size must hold before the record is pictured again. */
const SETTLE_MS = 400;

const boxOf = (r: DOMRect): Box => ({ left: r.left, top: r.top, width: r.width, height: r.height });

/**
 * `current` answers the step the spin shows now. The answer's `show` is told every new step; it draws it when
 * the record is pictured.
 */
export function useRecordSteps(host: RefObject<HTMLElement | null>, active: boolean, cover: string, current: () => number | null) {
  const pictures = useRef<StepPictures | null>(null);
  const [size, setSize] = useState(0);
  const now = useRef(current);
  now.current = current;

  const parts = () => {
    const root = host.current;
    return {
      root,
      deck: root?.querySelector<HTMLElement>(".record-deck") ?? null,
      platter: root?.querySelector<HTMLElement>(".record-platter") ?? null,
      hand: root?.querySelector<HTMLElement>(".record-hand") ?? null,
      disc: root?.querySelector<HTMLElement>(".record-hand > .record-disc") ?? null,
      canvas: root?.querySelector<HTMLCanvasElement>(".record-steps") ?? null,
    };
  };

  const show = useCallback((step: number) => {
    const { root, canvas } = parts();
    if (!root?.hasAttribute(PICTURED) || !canvas || !pictures.current) return;
    // A step without its picture shows the live record.
    if (!pictures.current.show(canvas, step)) root.removeAttribute(PICTURED);
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  // A new size shows the live record at once and is pictured once it holds.
  useEffect(() => {
    const { platter } = parts();
    if (!platter || typeof ResizeObserver === "undefined") return undefined;
    let first = true;
    const sizes = new ResizeObserver(() => {
      if (first) { first = false; return; }
      host.current?.removeAttribute(PICTURED);
      setSize((n) => n + 1);
    });
    sizes.observe(platter);
    return () => sizes.disconnect();
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  useLayoutEffect(() => {
    const { root } = parts();
    if (!active) {
      root?.removeAttribute(PICTURED);
      return undefined;
    }
    let gone = false;
    let made: StepPictures | null = null;
    const start = async () => {
      const { root: r, deck, platter, hand, disc, canvas } = parts();
      const vinyl = disc?.querySelector<HTMLElement>(".record-vinyl");
      const label = vinyl?.querySelector<HTMLElement>(".record-label");
      const img = label?.querySelector("img");
      if (!r || !deck || !platter || !hand || !disc || !canvas || !vinyl || !label || !img || typeof XMLSerializer === "undefined") return;
      if (!img.complete) await img.decode().catch(() => undefined);
      if (gone || !(img.naturalWidth > 0)) return;
      const ratio = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
      const discBox = boxOf(disc.getBoundingClientRect());
      const area = pixelBox(discBox, ratio);
      const platterBox = platter.getBoundingClientRect();
      const held = getComputedStyle(platter);
      const shift = translation(held.translate, platterBox.width, platterBox.height);
      // Anything more than a translation on the way (a transform, a zoom) is left to the live record.
      if (!shift || (held.transform && held.transform !== "none")) return;
      const paper = getComputedStyle(label);
      const px = (v: string) => parseFloat(v);
      const copy = hand.cloneNode(true) as HTMLElement;
      // The layers leave the cover out: the canvas draws it.
      copy.querySelector("img")?.removeAttribute("src");
      made = new StepPictures({
        markup: new XMLSerializer().serializeToString(copy), css: recordRules(Array.from(document.styleSheets)), ratio,
        holder: {
          left: platterBox.left - shift.x - area.left, top: platterBox.top - shift.y - area.top,
          width: platterBox.width, height: platterBox.height,
        },
        translate: held.translate || "none",
        centre: { x: discBox.left + discBox.width / 2 - area.left, y: discBox.top + discBox.height / 2 - area.top },
        size: { left: 0, top: 0, width: area.width, height: area.height },
        glare: getComputedStyle(vinyl, "::after").backgroundImage || "none",
        cover: {
          image: img,
          label: {
            left: discBox.left - area.left + px(paper.left), top: discBox.top - area.top + px(paper.top),
            width: px(paper.width), height: px(paper.height),
          },
        },
      });
      pictures.current?.dispose();
      pictures.current = made;
      if (!(await made.make()) || gone) return;
      const deckBox = deck.getBoundingClientRect();
      canvas.style.left = `${area.left - deckBox.left}px`;
      canvas.style.top = `${area.top - deckBox.top}px`;
      canvas.style.width = `${area.width}px`;
      canvas.style.height = `${area.height}px`;
      const step = now.current();
      if (step !== null && made.show(canvas, step)) r.setAttribute(PICTURED, "");
    };
    const timer = setTimeout(() => { void start(); }, SETTLE_MS);
    return () => {
      gone = true;
      clearTimeout(timer);
      root?.removeAttribute(PICTURED);
      made?.dispose();
      if (pictures.current === made) pictures.current = null;
    };
  }, [active, cover, size]); // eslint-disable-line react-hooks/exhaustive-deps

  return show;
}
