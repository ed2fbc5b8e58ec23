// The shore's world: its residents, the acts they play on their own while
// music plays or when clicked, band levels from the spectrum, and the boat's
// drift. Driven by ticks; the clock and the random source are injected.
import { ACT_MS, actSprites, type Act, type Sprite } from "./acts";

export const PLACES = ["Coast", "Glasshouse", "Clock tower"] as const;
export type Place = (typeof PLACES)[number];
export const isPlace = (v: unknown): v is Place => typeof v === "string" && (PLACES as readonly string[]).includes(v);
export const PLACE_KEY = "qrv2.ascii.place";

export const TICK_MS = 80;
const FADE_MS = 400;

export interface Resident { label: string; act?: Act; calm: string; busy: string }

const SHIP = [
  "     |\\",
  "     | \\",
  "    o|  >>",
  "  __|___\\__",
  "  \\_______/",
].join("\n");
const MOON = ["  _..", " (  '.", "  `-'"].join("\n");
const LANTERN_MOON = ["  _..", " (◠‿◠)", "  `-'"].join("\n");
const STILL_MOON = ["  _..", " (  ✧", "  `-'"].join("\n");

export const COAST: readonly Resident[] = [
  { label: "Feed the tidepool cat", calm: "(-.-)", busy: "(•ᴗ•)" },
  { label: "Visit the little owl", calm: "(-v-)", busy: "(OvO)" },
  { label: "Call a whale from the boat", calm: SHIP, busy: SHIP },
  { label: "Release the moon lanterns", calm: MOON, busy: MOON },
];

interface PlaceInfo { residents: readonly Resident[]; idle: readonly Act[]; chain: readonly number[]; prize: Act | null; still: string }

const PLACE_INFO: Record<Place, PlaceInfo> = {
  Coast: { residents: COAST, idle: ["pounce", "nest", "post", "parade", "tide", "whale"], chain: [], prize: null, still: "" },
  Glasshouse: {
    residents: [
      { label: "Wake the snail", act: "snail", calm: "_@_", busy: "_@_/‾" },
      { label: "Water the beds", act: "rain", calm: "[__]", busy: "[∵∴]" },
      { label: "Open the bud", act: "bud", calm: "(o)", busy: "(✿)" },
      { label: "Call the moth", act: "moths", calm: "-ʚɞ-", busy: "\\ʚɞ/" },
    ],
    idle: ["moths", "snail", "bud"], chain: [2, 3, 4], prize: "silk", still: "ƸӜƷ ♥ ƸӜƷ",
  },
  "Clock tower": {
    residents: [
      { label: "Wake the clock mouse", act: "mouse", calm: "(-.-)", busy: "<:3 )~" },
      { label: "Wind the brass key", act: "wind", calm: "-o-", busy: "\\o/" },
      { label: "Send the night train", act: "train", calm: "[■]", busy: "[■]>" },
      { label: "Ring the bell", act: "chime", calm: "(∩)", busy: "(∩)♪" },
    ],
    idle: ["wind", "train", "mouse"], chain: [2, 4, 1], prize: "cuckoo", still: "<(^)╮♫",
  },
};

export const residentsOf = (place: Place) => PLACE_INFO[place].residents;

const PET_FACES = ["(•_•)", "(>.<)", "(○o○)", "(≧▽≦)", "(˘ڡ˘)", "(˘ᴗ˘)"];

export interface ShoreOptions { random?: () => number }

export class ShoreModel {
  readonly place: Place;
  private readonly random: () => number;
  act: { name: Act; start: number } | null = null;
  waiting: Act | null = null;
  private fadeStart: number | null = null;
  nextIdle = 0;
  private idleTurn = 0;
  readonly levels = [0, 0, 0];
  boat = 0.88;
  private boatDir = -1;
  private pets = 0;
  private petAt = Number.NEGATIVE_INFINITY;
  private lastBoat: "whale" | "post" | null = null;
  private owlTurn = 0;
  chain = 0;
  hover: number | null = null;
  focused: number | null = null;
  pointer: { x: number; y: number } | null = null;
  anchor = 0.52;
  /** Still pictures toggled while inactive. */
  readonly still = new Set<number>();

  constructor(place: Place, options: ShoreOptions = {}) {
    this.place = place;
    this.random = options.random ?? Math.random;
  }

  private get info() { return PLACE_INFO[this.place]; }

  private start(name: Act, now: number) {
    this.act = { name, start: now };
    this.fadeStart = null;
    this.nextIdle = now + ACT_MS[name] + 2200 + this.random() * 2300;
  }

  /** Starts an act now, or queues it in the single slot while the running one fades out. */
  request(name: Act, now: number) {
    if (!this.act) return this.start(name, now);
    this.waiting = name;
    if (this.fadeStart === null) this.fadeStart = now;
  }

  /** Clears sprites, band levels and the queue: the resting shore. */
  rest() {
    this.act = null;
    this.waiting = null;
    this.fadeStart = null;
    this.levels.fill(0);
  }

  /** (Re)starts the loop: with music playing an idle act begins at once. */
  begin(now: number, playing: boolean) {
    this.rest();
    if (playing) this.startIdle(now);
  }

  private startIdle(now: number) {
    const idle = this.info.idle;
    this.start(idle[this.idleTurn % idle.length], now);
    this.idleTurn += 1;
  }

  /** One 80 ms step. */
  tick(now: number, playing: boolean, bands: ArrayLike<number> | null) {
    if (playing && bands && bands.length > 0) {
      const third = Math.max(1, Math.floor(bands.length / 3));
      for (let k = 0; k < 3; k += 1) {
        let max = 0;
        const end = k === 2 ? bands.length : (k + 1) * third;
        for (let i = k * third; i < end; i += 1) max = Math.max(max, bands[i] ?? 0);
        this.levels[k] = Math.min(1, Math.max(this.levels[k] * 0.76, Math.sqrt(max) * 1.7));
      }
    } else if (!playing) {
      this.levels.fill(0);
    }
    const target = this.pointer ? Math.min(0.86, Math.max(0.14, this.pointer.x)) : 0.52;
    this.anchor += (target - this.anchor) * 0.18;
    this.drift(playing);

    if (this.act) {
      const fading = this.fadeStart !== null && now - this.fadeStart >= FADE_MS;
      const ended = now - this.act.start >= ACT_MS[this.act.name];
      if (fading || ended) {
        const next = this.waiting;
        this.act = null;
        this.waiting = null;
        this.fadeStart = null;
        if (next) this.start(next, now);
        else if (!playing) this.rest();
      }
    } else if (playing && now >= this.nextIdle) {
      this.startIdle(now);
    }
  }

  private drift(playing: boolean) {
    if (this.place !== "Coast" || !playing) return;
    if (this.act?.name === "whale") {
      this.boat = Math.min(0.925, this.boat + 0.031);
      return;
    }
    if (this.hover === 2 || this.focused === 2 || this.act?.name === "post") return;
    this.boat += 0.00205 * this.boatDir;
    if (this.boat <= 0.45) { this.boat = 0.45; this.boatDir = 1; }
    if (this.boat >= 0.925) { this.boat = 0.925; this.boatDir = -1; }
  }

  /** The boat's left edge in percent. */
  boatLeft(): number { return this.boat * 90 + 5; }

  /** A click on resident i (0-based); `active` is the shore's loop state. */
  click(i: number, now: number, active: boolean) {
    if (!active) {
      if (this.still.has(i)) this.still.delete(i);
      else this.still.add(i);
      return;
    }
    if (this.place === "Coast") return this.clickCoast(i, now);
    const button = i + 1;
    const chain = this.info.chain;
    if (button === chain[this.chain]) this.chain += 1;
    else this.chain = button === chain[0] ? 1 : 0;
    if (this.chain === chain.length) {
      this.chain = 0;
      this.request(this.info.prize!, now);
    } else {
      this.request(this.info.residents[i].act!, now);
    }
  }

  private clickCoast(i: number, now: number) {
    if (i === 0) {
      this.pets += 1;
      this.petAt = now;
      this.request(this.lastBoat === "post" ? "kite" : this.pets % 5 === 0 ? "parade" : "pounce", now);
    } else if (i === 1) {
      this.request((["flower", "nest", "stars"] as const)[this.owlTurn % 3], now);
      this.owlTurn += 1;
    } else if (i === 2) {
      this.lastBoat = this.lastBoat === "whale" ? "post" : "whale";
      this.request(this.lastBoat, now);
    } else {
      this.request("lantern", now);
    }
  }

  /** A new song while playing: the Coast answers with the whale. */
  songChanged(now: number) {
    if (this.place === "Coast") this.request("whale", now);
  }

  /** How far the night train has carried the third resident away: smoothstep of the train act's progress, else 0. */
  trainAway(now: number): number {
    if (this.place !== "Clock tower" || this.act?.name !== "train") return 0;
    const t = Math.min(1, Math.max(0, (now - this.act.start) / ACT_MS.train));
    return t * t * (3 - 2 * t);
  }

  /** Opacity of shoal k. */
  shoal(k: number): number { return 0.32 + 0.68 * this.levels[k]; }

  sprites(now: number): Sprite[] {
    if (!this.act) return [];
    const length = ACT_MS[this.act.name];
    const t = Math.min(1, (now - this.act.start) / length);
    const heart = this.pointer !== null && Math.hypot(this.pointer.x - 0.3, this.pointer.y - 0.9) < 0.2;
    const sprites = actSprites(this.act.name, t, { anchor: this.anchor, heart });
    if (this.fadeStart !== null) {
      const fade = Math.max(0, 1 - (now - this.fadeStart) / FADE_MS);
      for (const s of sprites) s.opacity *= fade;
    }
    return sprites;
  }

  /** The text picture of each resident; `active` false gives the resting or toggled still pictures. */
  pictures(now: number, playing: boolean, active: boolean): string[] {
    if (this.place === "Coast") return this.coast(now, playing, active);
    const running = this.act?.name;
    return this.info.residents.map((r, i) => {
      if (!active) return this.still.has(i) ? r.busy : r.calm;
      const button = i + 1;
      const busy = this.hover === i || running === r.act || running === this.info.prize
        || (this.levels[button % 3] > 0.83 && Math.floor(now / 400) % 5 === button);
      return busy ? r.busy : r.calm;
    });
  }

  /** The prize's still picture: while inactive, once every button of the chain shows its busy picture. */
  prizePicture(active: boolean): string {
    const { chain, still } = this.info;
    return !active && chain.length > 0 && chain.every((b) => this.still.has(b - 1)) ? still : "";
  }

  private coast(now: number, playing: boolean, active: boolean): string[] {
    if (!active) {
      return [
        this.still.has(0) ? "(^ω^)" : COAST[0].calm,
        this.still.has(1) ? "(^v^)" : COAST[1].calm,
        this.still.has(2) ? SHIP.replace("o|", "♡|") : SHIP,
        this.still.has(3) ? STILL_MOON : MOON,
      ];
    }
    const act = this.act;
    const since = act ? now - act.start : 0;
    let cat = playing ? COAST[0].busy : COAST[0].calm;
    const petStep = Math.floor((now - this.petAt) / 190);
    if (act?.name === "post" && since > 3700) cat = "(♥ω♥)";
    else if (this.hover === 0) cat = "(•ω•)";
    else if (petStep >= 0 && petStep < PET_FACES.length) cat = petStep === 3 && this.pets % 5 === 0 ? "(★ω★)" : PET_FACES[petStep];
    else if (this.levels[0] > 0.76) cat = "(^o^)";

    let owl = playing ? COAST[1].busy : COAST[1].calm;
    if (this.pointer) owl = this.pointer.x < 0.09 ? "(‹v‹)" : this.pointer.x > 0.23 ? "(›v›)" : "(OvO)";
    else if (this.levels[1] > 0.78) owl = "(O◇O)";

    const ship = this.levels[2] > 0.68 ? SHIP.replace("o|", "✧|").replace(">>", "♪ ") : SHIP;
    const moon = act?.name === "lantern" ? LANTERN_MOON : MOON;
    return [cat, owl, ship, moon];
  }
}
