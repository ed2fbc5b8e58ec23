// The disc film's turn, written as a property at each of its notches. A held
// CSS animation moved on by its clock costs WebKit more at every step than the
// same angle written on the element.
import { apartFromMeterFramesHost } from "../../../common/meters/between";
import { observedSight, type Host, type Sight } from "../../../common/motion/stepped";

/** The film turns in 60 notches in 5 s (12 a second). */
export const FILM_NOTCHES = 60;
export const FILM_NOTCH_MS = 5000 / FILM_NOTCHES;
/** Set to 1 by the style sheet while the film may turn (live, motion and effects on). */
export const FILM_TURNING_PROPERTY = "--jewel-film-on";
export const FILM_TURN_PROPERTY = "--jewel-film-turn";
/** How often a film that may not turn looks again. */
const IDLE_LOOK_MS = 500;

const turningOf = (film: HTMLElement) => getComputedStyle(film).getPropertyValue(FILM_TURNING_PROPERTY).trim() === "1";

/**
 * Turns `film` from its start, a notch at a time just as each falls due, in display frames apart from the meter's;
 * out of sight it waits where it is. While the style sheet lets it not turn it lies at its start and asks for no
 * display frame. The answer stops it and lays it at its start.
 */
export function turnFilm(film: HTMLElement, host: Host = apartFromMeterFramesHost, sight: Sight = observedSight,
  turning: (film: HTMLElement) => boolean = turningOf): () => void {
  let turned = 0;
  let since = host.now();
  let shown = 0;
  let inSight = true;
  let timer: unknown = null;
  let frame: unknown = null;
  let stopped = false;
  const lay = (notch: number) => {
    if (notch === shown) return;
    shown = notch;
    if (notch === 0) film.style.removeProperty(FILM_TURN_PROPERTY);
    else film.style.setProperty(FILM_TURN_PROPERTY, `${(notch * 360) / FILM_NOTCHES}deg`);
  };
  function look() {
    timer = null;
    if (stopped) return;
    if (!turning(film)) {
      turned = 0;
      since = host.now();
      lay(0);
      timer = host.later(look, IDLE_LOOK_MS);
      return;
    }
    if (!inSight) {
      timer = host.later(look, IDLE_LOOK_MS);
      return;
    }
    frame = host.frame(step);
  }
  function step() {
    frame = null;
    if (stopped) return;
    const now = host.now();
    turned += now - since;
    since = now;
    lay(Math.floor(turned / FILM_NOTCH_MS) % FILM_NOTCHES);
    // Just after the next notch falls due (a timer may fire a little early).
    timer = host.later(look, FILM_NOTCH_MS - (turned % FILM_NOTCH_MS) + 1);
  }
  const unwatch = sight(film, (seen) => {
    const back = seen && !inSight;
    inSight = seen;
    // Out of sight the turn waits where it is.
    if (!seen && frame !== null) {
      host.cancelFrame(frame);
      frame = null;
      timer = host.later(look, IDLE_LOOK_MS);
    }
    if (back && !stopped && frame === null) {
      if (timer !== null) host.cancel(timer);
      since = host.now();
      look();
    }
  });
  since = host.now();
  look();
  return () => {
    stopped = true;
    unwatch();
    if (timer !== null) host.cancel(timer);
    if (frame !== null) host.cancelFrame(frame);
    lay(0);
  };
}
