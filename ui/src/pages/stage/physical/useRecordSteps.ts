// Shows the record's spin steps from pictures while the console drives them: the live record stays for
// everything else (a hand turn, an exchange, a size that has not settled, an engine that cannot picture it).
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { deviceRatio } from "../../../common/scenery";
import { StepPictures, paintedBox, pixelBox, recordRules, translation, underPicture, type Box } from "./recordSteps";

/** Set on the console while its record is shown from pictures. */
export const PICTURED = "data-pictured";
/** How long a size must hold before the record is pictured again. */
const SETTLE_MS = 400;

const boxOf = (r: DOMRect): Box => ({ left: r.left, top: r.top, width: r.width, height: r.height });

/**
 * `current` answers the step the spin shows now. The answer is told every new step; it draws it and answers true
 * when the record is pictured. `onLive` is told when the live record shows again.
 */
export function useRecordSteps(host: RefObject<HTMLElement | null>, active: boolean, cover: string, current: () => number | null,
  onLive: () => void = () => undefined) {
  const pictures = useRef<StepPictures | null>(null);
  const [size, setSize] = useState(0);
  const now = useRef(current);
  now.current = current;
  const told = useRef(onLive);
  told.current = onLive;
  const live = (root: HTMLElement | null | undefined) => {
    if (!root?.hasAttribute(PICTURED)) return;
    root.removeAttribute(PICTURED);
    told.current();
  };

  const parts = () => {
    const root = host.current;
    return {
      root,
      deck: root?.querySelector<HTMLElement>(".record-deck") ?? null,
      platter: root?.querySelector<HTMLElement>(".record-platter") ?? null,
      hand: root?.querySelector<HTMLElement>(".record-hand") ?? null,
      disc: root?.querySelector<HTMLElement>(".record-hand > .record-disc") ?? null,
      canvas: root?.querySelector<HTMLCanvasElement>(".record-steps") ?? null,
      under: root?.querySelector<HTMLCanvasElement>(".record-under") ?? null,
    };
  };

  const show = useCallback((step: number): boolean => {
    const { root, canvas } = parts();
    if (!root?.hasAttribute(PICTURED) || !canvas || !pictures.current) return false;
    if (pictures.current.show(canvas, step)) return true;
    // A step without its picture shows the live record.
    live(root);
    return false;
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  // A new size shows the live record at once and is pictured once it holds.
  useEffect(() => {
    const { platter } = parts();
    if (!platter || typeof ResizeObserver === "undefined") return undefined;
    let first = true;
    const sizes = new ResizeObserver(() => {
      if (first) { first = false; return; }
      live(host.current);
      setSize((n) => n + 1);
    });
    sizes.observe(platter);
    return () => sizes.disconnect();
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  useLayoutEffect(() => {
    const { root } = parts();
    if (!active) {
      live(root);
      return undefined;
    }
    let gone = false;
    let made: StepPictures | null = null;
    const start = async () => {
      const { root: r, deck, platter, hand, disc, canvas, under } = parts();
      const vinyl = disc?.querySelector<HTMLElement>(".record-vinyl");
      const label = vinyl?.querySelector<HTMLElement>(".record-label");
      const img = label?.querySelector("img");
      if (!r || !deck || !platter || !hand || !disc || !canvas || !under || !vinyl || !label || !img || typeof XMLSerializer === "undefined") return;
      if (!img.complete) await img.decode().catch(() => undefined);
      if (gone || !(img.naturalWidth > 0)) return;
      const ratio = deviceRatio();
      const discBox = boxOf(disc.getBoundingClientRect());
      const area = pixelBox(discBox, ratio);
      const platterBox = platter.getBoundingClientRect();
      const held = getComputedStyle(platter);
      // Anything more than a translation on the way (a transform, a zoom) is left to the live record.
      if (!translation(held.translate, platterBox.width, platterBox.height) || (held.transform && held.transform !== "none")) return;
      // The platter's place before its translation, from its containing block, the deck (no border or margin): the
      // engine takes a translation's percentages of the box in whole device pixels, not of its exact size.
      const deckBox = boxOf(deck.getBoundingClientRect());
      const placed = { left: deckBox.left + parseFloat(held.left), top: deckBox.top + parseFloat(held.top) };
      if (!Number.isFinite(placed.left) || !Number.isFinite(placed.top)) return;
      const paper = getComputedStyle(label);
      const px = (v: string) => parseFloat(v);
      // The whole device pixels the deck covers.
      const deckArea = pixelBox(deckBox, ratio);
      const stillSize = { left: 0, top: 0, width: deckArea.width, height: deckArea.height };
      const still = underPicture(
        { box: { ...deckBox, left: deckBox.left - deckArea.left, top: deckBox.top - deckArea.top }, translate: "none", paint: paintedBox(getComputedStyle(deck)) },
        {
          box: { left: placed.left - deckBox.left, top: placed.top - deckBox.top, width: platterBox.width, height: platterBox.height },
          translate: held.translate || "none", paint: paintedBox(held),
        },
        stillSize);
      const copy = hand.cloneNode(true) as HTMLElement;
      // The layers leave the cover out: the canvas draws it.
      copy.querySelector("img")?.removeAttribute("src");
      made = new StepPictures({
        markup: new XMLSerializer().serializeToString(copy), css: recordRules(Array.from(document.styleSheets)), ratio,
        holder: {
          left: placed.left - area.left, top: placed.top - area.top,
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
        under: { svg: still, size: stillSize },
      });
      pictures.current?.dispose();
      pictures.current = made;
      if (!(await made.make()) || gone) return;
      const place = (el: HTMLElement, box: Box) => {
        el.style.left = `${box.left - deckBox.left}px`;
        el.style.top = `${box.top - deckBox.top}px`;
        el.style.width = `${box.width}px`;
        el.style.height = `${box.height}px`;
      };
      place(canvas, area);
      place(under, deckArea);
      const step = now.current();
      if (step !== null && made.showUnder(under) && made.show(canvas, step)) r.setAttribute(PICTURED, "");
    };
    const timer = setTimeout(() => { void start(); }, SETTLE_MS);
    return () => {
      gone = true;
      clearTimeout(timer);
      live(root);
      made?.dispose();
      if (pictures.current === made) pictures.current = null;
    };
  }, [active, cover, size]); // eslint-disable-line react-hooks/exhaustive-deps

  return show;
}
