import { act, Profiler } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { songKey } from "../../../common/media/song";
import { sceneById } from "../../../common/stage";
import { storageLayer } from "../../../common/storage";
import { fakeReducedMotion, setDocumentVisible } from "../../../common/storage/testing";
import { themeStore } from "../../../common/theme";
import { fakeStore, media, type FakeStore } from "../../../common/timeline/testing";
import { mountTestRoot } from "../testing";
import { CassetteDeck } from "./CassetteDeck";
import type { MechanicalProps } from "./hardware";
import { HifiStack } from "./HifiStack";
import { ListeningStudio, ROOM_KEY } from "./ListeningStudio";
import { Mechanical } from "./Mechanical";
import { Physical } from "./PhysicalStage";
import { Portable } from "./Portable";
import { PlaybackTimeline } from "../../../common/timeline";
import { PopDeck } from "../deck/PopDeck";
import { SHELF_KEY } from "./sleeves";
import { TapeJacket } from "./TapeJacket";
import { Turntable } from "./Turntable";

const view = mountTestRoot();
let store: FakeStore;
const track = { title: "Song", artist: "Band", album: "Disc", artwork: "" };

function seeking(confirm = true): FakeStore {
  const s = fakeStore("simulation");
  s.onDispatch = (a) => {
    if (a.type === "seek" && confirm) s.setPosition(a.seconds);
  };
  return s;
}

const props = (extra: Partial<MechanicalProps> = {}): MechanicalProps => ({
  skin: "retro", track, index: 0, visible: true, fullscreen: false, clean: false, suspended: false,
  scope: null, song: null, controls: null, store,
  jacket: <TapeJacket id="retro" title="Song" artist="Band" album="Disc" artwork="" playing={false} progress={0.05} />,
  ...extra,
});
const button = (name: string) => {
  // A named button may follow its name with the text it shows ("Name: Text").
  const found = [...view.host.querySelectorAll("button")].find((b) => {
    const label = b.getAttribute("aria-label");
    return label === null ? b.textContent === name : label === name || label.startsWith(`${name}: `);
  });
  if (!found) throw new Error(`no button ${name}`);
  return found;
};
const press = (name: string) => act(() => button(name).click());
const text = (selector: string) => view.host.querySelector(selector)?.textContent ?? null;
const settle = (ms: number) => act(async () => { await vi.advanceTimersByTimeAsync(ms); });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("cassette deck", () => {
  it("ten-second steps go through the confirmed seek, showing Seeking… until the report confirms it", async () => {
    store = seeking();
    view.render(<CassetteDeck {...props()} />);
    press("Wind forward ten seconds");
    expect(text(".tape-message")).toBe("Seeking…");
    expect(store.actions).toEqual([{ type: "seek", seconds: 20 }]);
    await settle(100);
    expect(text(".tape-message")).toBe("");
    expect(store.state.media!.positionSeconds).toBe(20);
  });

  it("a seek the reports never confirm shows Seek unconfirmed", async () => {
    store = seeking(false);
    view.render(<CassetteDeck {...props()} />);
    press("Rewind ten seconds");
    await settle(6000);
    expect(text(".tape-message")).toBe("Seek unconfirmed");
  });

  it("zeroed at 1:00 the counter reads −0:15 at 0:45; Return 0 seeks to the zero", async () => {
    store = seeking();
    act(() => store.setPosition(60));
    view.render(<CassetteDeck {...props()} />);
    press("Zero tape counter here");
    expect(button("Return 0 · seek to 1:00").disabled).toBe(true);
    act(() => store.setPosition(45));
    expect(text(".tape-reading")).toBe("−0:15");
    press("Return 0 · seek to 1:00");
    expect(store.actions.at(-1)).toEqual({ type: "seek", seconds: 60 });
  });

  it("marks refuse a near position and a fourth; a new track clears marks and the zero", () => {
    store = seeking();
    view.render(<CassetteDeck {...props()} />);
    press("Mark");
    expect(button("Mark").disabled).toBe(true);
    act(() => store.setPosition(30));
    press("Mark");
    act(() => store.setPosition(50));
    press("Mark");
    act(() => store.setPosition(70));
    expect(button("Mark").disabled).toBe(true);
    expect(button("Tape mark 2 seek to 0:30").textContent).toBe("0:30");
    press("Zero tape counter here");
    act(() => store.set({ track: 1, media: media({ title: "Song", positionSeconds: 3 }) }));
    expect(button("Tape mark 1 empty").textContent).toBe("—:—");
    expect(text(".tape-reading")).toBe("0:03");
  });

  it("a new track shows the outgoing cassette for 380 ms while the cassette flips for 850 ms", async () => {
    store = seeking();
    const deck = (title: string) => <CassetteDeck {...props({ track: { ...track, title } })}
      jacket={<TapeJacket id="retro" title={title} artist="Band" album="Disc" artwork="" playing={false} progress={0.05} />} />;
    view.render(deck("Song"));
    act(() => store.set({ track: 1, media: media({ title: "Next" }) }));
    view.render(deck("Next"));
    const cassette = () => view.host.querySelector(".rf-jacket")!;
    expect(text(".rf-title")).toBe("Song");
    expect(cassette().getAttribute("data-swapping")).toBe("true");
    await settle(400);
    expect(text(".rf-title")).toBe("Next");
    expect(cassette().getAttribute("data-swapping")).toBe("true");
    await settle(500);
    expect(cassette().hasAttribute("data-swapping")).toBe(false);
  });

  // In jsdom every box is empty, so a hub's centre is the page origin.
  const wind = (type: string, x: number, y: number) => act(() => {
    view.host.querySelector("[data-hub='left']")!.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 2, button: 0, clientX: x, clientY: y }));
  });

  it("winding a hub a quarter turn previews 15 s ahead on the name plate and seeks there on release", () => {
    store = seeking();
    view.render(<CassetteDeck {...props()} />);
    wind("pointerdown", 10, 0);
    wind("pointermove", 7.07, 7.07);
    wind("pointermove", 0, 10);
    expect(text(".tape-name")).toBe("Cue 0:25");
    expect(view.host.querySelector(".tape-bay")!.getAttribute("data-dial")).toBe("true");
    wind("pointerup", 0, 10);
    expect(store.actions).toEqual([{ type: "seek", seconds: 25 }]);
    expect(text(".tape-name")).toBe("Plinkard Cassette");
  });

  it("Escape ends a wind without seeking; locked reels do not wind", () => {
    store = seeking();
    view.render(<CassetteDeck {...props()} />);
    wind("pointerdown", 10, 0);
    wind("pointermove", 0, 10);
    act(() => { window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })); });
    wind("pointerup", 0, 10);
    expect(store.actions).toEqual([]);
    press("Lock cassette reel seeking");
    expect(button("Lock cassette reel seeking").textContent).toBe("Locked");
    wind("pointerdown", 10, 0);
    wind("pointermove", 0, 10);
    wind("pointerup", 0, 10);
    expect(store.actions).toEqual([]);
  });
});

describe("the winding preview reaches the transport and the jacket", () => {
  const at = (el: Element, type: string, x: number, y: number) => act(() => {
    el.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 3, button: 0, clientX: x, clientY: y }));
  });
  const quarterTurn = (el: Element, r: number) => {
    at(el, "pointerdown", r, 0);
    at(el, "pointermove", r * Math.SQRT1_2, r * Math.SQRT1_2);
    at(el, "pointermove", 0, r);
  };
  const timeline = () => view.host.querySelector(".timeline-time")?.textContent;

  it("a hub turned a quarter shows 0:25 on the cassette deck's timeline until release", () => {
    store = seeking();
    view.render(<CassetteDeck {...props({ controls: <PlaybackTimeline store={store} /> })} />);
    expect(timeline()).toBe("0:10");
    quarterTurn(view.host.querySelector("[data-hub='left']")!, 10);
    expect(timeline()).toBe("0:25");
    at(view.host.querySelector("[data-hub='left']")!, "pointerup", 0, 10);
    expect(store.actions).toEqual([{ type: "seek", seconds: 25 }]);
  });

  it("the disc turned a quarter shows the cue on the jog, the LCD and the timeline", () => {
    store = seeking();
    view.render(<Portable {...props({ skin: "y2k", controls: <PlaybackTimeline store={store} />,
      jacket: <PopDeck skin="y2k" track={track} playing={false} progress={0.05} interactive store={store} /> })} />);
    const disc = view.host.querySelector(".portable-wheel")!;
    quarterTurn(disc, 40);
    expect(text(".portable-jog")).toBe("JOG  0:25");
    expect(text(".lcd-read")).toContain("0:25");
    expect(timeline()).toBe("0:25");
    act(() => { window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })); });
    expect(timeline()).toBe("0:10");
    expect(store.actions).toEqual([]);
  });
});

describe("a track change sets each deck's exchange going, only while motion is allowed", () => {
  const next = { ...track, title: "Next" };
  const decks: [string, (t: typeof track) => React.ReactElement, string, string, number][] = [
    ["cassette deck", (t) => <CassetteDeck {...props({ track: t })} />, ".mc-tape", "data-swapping", 850],
    ["listening studio", (t) => <ListeningStudio {...props({ skin: "risograph", track: t,
      jacket: <Turntable title={t.title} artist={t.artist} artwork="" playing={false} store={store} /> })} />, ".record-console", "data-exchanging", 980],
    ["portable", (t) => <Portable {...props({ skin: "y2k", track: t,
      jacket: <PopDeck skin="y2k" track={t} playing={false} progress={0.05} interactive={false} store={store} /> })} />, ".jewel-disc", "data-exchanging", 460],
  ];
  let reduced: ReturnType<typeof fakeReducedMotion>;
  beforeEach(() => {
    reduced = fakeReducedMotion(false);
    setDocumentVisible(true);
  });
  afterEach(() => {
    reduced.restore();
    document.documentElement.removeAttribute("data-fx");
  });
  const change = (deck: (t: typeof track) => React.ReactElement) => {
    store = seeking();
    view.render(deck(track));
    act(() => store.set({ track: 1, media: media({ title: "Next" }) }));
    view.render(deck(next));
  };

  it.each(decks)("%s: for its exchange's length", async (_, deck, selector, attribute, ms) => {
    change(deck);
    const marked = () => view.host.querySelector(selector)!.hasAttribute(attribute);
    expect(marked()).toBe(true);
    await settle(ms - 5);
    expect(marked()).toBe(true);
    await settle(10);
    expect(marked()).toBe(false);
  });

  const gates: [string, () => void][] = [
    ["reduced motion", () => reduced.set(true)],
    ["effects off", () => document.documentElement.setAttribute("data-fx", "off")],
  ];
  it.each(decks.flatMap(([name, deck, selector, attribute]) => gates.map(([gate, apply]) => [name, gate, apply, deck, selector, attribute] as const)))(
    "%s with %s: none", (_, __, apply, deck, selector, attribute) => {
      apply();
      change(deck);
      expect(view.host.querySelector(selector)!.hasAttribute(attribute)).toBe(false);
    });
});

describe("listening studio modes", () => {
  it("entering the console or the room marks the studio for its entrance; the first showing and motion off do not", () => {
    store = seeking();
    view.render(<ListeningStudio {...props({ skin: "risograph", jacket: null })} />);
    const studio = () => view.host.querySelector<HTMLElement>(".listening-studio")!;
    expect(studio().dataset.enter).toBeUndefined();
    press("Listening room");
    expect(studio().dataset.enter).toBe("room");
    press("Listening room");
    expect(studio().dataset.enter).toBe("console");
    const reduced = fakeReducedMotion(true);
    try {
      press("Listening room");
      expect(studio().dataset.enter).toBeUndefined();
    } finally {
      reduced.restore();
    }
  });
});

describe("listening studio sleeves", () => {
  const drawer = () => {
    storageLayer().write(ROOM_KEY, "true");
    store = seeking();
    view.render(<ListeningStudio {...props({ skin: "risograph", jacket: null })} />);
    press("Recent sleeves");
  };

  it("Save sleeve files the shown track; the button then offers to remove it", async () => {
    drawer();
    press("Save sleeve");
    expect(button("Filing…").disabled).toBe(true);
    await settle(10);
    expect(text(".studio-result")).toBe("Filed on the shelf");
    expect(JSON.parse(storageLayer().read(SHELF_KEY)!)).toMatchObject([{ title: "Song", artist: "Band", album: "Disc" }]);
    expect(button("Remove from shelf")).toBeTruthy();
  });

  it("Save sleeve keeps a sleeve another window filed while this one showed Save", async () => {
    drawer();
    storageLayer().write(SHELF_KEY, JSON.stringify([{ ...track, key: songKey(track) }]));
    press("Save sleeve");
    await settle(10);
    expect(text(".studio-result")).toBe("Filed on the shelf");
    expect(JSON.parse(storageLayer().read(SHELF_KEY)!)).toHaveLength(1);
  });

  it("the opened drawer takes focus at its open file; Escape closes it and gives focus back to the pull", () => {
    drawer();
    expect(document.activeElement).toBe(button("Recent"));
    const crates = view.host.querySelector(".studio-crates")!;
    act(() => { crates.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); });
    expect(button("Recent sleeves").getAttribute("aria-expanded")).toBe("false");
    expect(document.activeElement).toBe(button("Recent sleeves"));
  });
});

describe("settings of the hi-fi stack and the portable", () => {
  const optics = { lens: "ice" as const, setLens: vi.fn(), message: "" };

  it("the stack's Dimmer in a scene keeps its own copy and leaves the room's setting alone", () => {
    store = seeking();
    storageLayer().write("qrv2.receiver.travel", "80");
    view.render(<HifiStack {...props({ index: 1 })} stage={{ motion: false, intensity: 0.75 }} />);
    press("Dimmer");
    expect(storageLayer().read("qrv2.scene.receiver.dimmer")).toBe("true");
    expect(storageLayer().read("qrv2.receiver.dimmer")).toBeNull();
    expect(view.host.querySelector(".amp-stack")!.getAttribute("data-travel")).toBe("80");
    expect(view.host.querySelector(".amp-stack")!.getAttribute("data-dim")).toBe("true");
  });

  it("the lens switch sets the scene's optics in a scene and the y2k finish in the room", () => {
    store = seeking();
    view.render(<Portable {...props({ skin: "y2k", jacket: null })} stage={{ motion: false, intensity: 0.75, optics }} />);
    press("Amber LCD lens");
    expect(optics.setLens).toHaveBeenCalledWith("amber");
    expect(themeStore().finish("y2k").lens).toBe("ice");
    view.render(<Portable {...props({ skin: "y2k", jacket: null })} />);
    press("Amber LCD lens");
    expect(themeStore().finish("y2k").lens).toBe("amber");
    expect(view.host.querySelector(".portable-drive")!.getAttribute("data-amber")).toBe("true");
  });
});

describe("the portable's hub flash", () => {
  // jsdom has no Web Animations: record which element each flash lands on.
  let flashed: Element[];
  let reduced: ReturnType<typeof fakeReducedMotion>;
  beforeEach(() => {
    flashed = [];
    reduced = fakeReducedMotion(false);
    HTMLElement.prototype.animate = vi.fn(function (this: HTMLElement) { flashed.push(this); return {} as Animation; });
  });
  afterEach(() => {
    delete (HTMLElement.prototype as Partial<HTMLElement>).animate;
    reduced.restore();
    document.documentElement.removeAttribute("data-motion");
  });
  const keys = <><button type="button" data-play-key="">Play</button><button type="button">Next track</button></>;
  const show = (stage?: MechanicalProps["stage"]) => {
    store = seeking();
    view.render(<Portable {...props({ skin: "y2k", controls: keys,
      jacket: <PopDeck skin="y2k" track={track} playing={false} progress={0.05} interactive store={store} /> })} stage={stage} />);
  };

  it("a key other than play brightens the hub, not the whole disc wheel", () => {
    show();
    press("Play");
    expect(flashed).toEqual([]);
    press("Next track");
    expect(flashed).toEqual([view.host.querySelector(".jewel-hub")]);
    expect(vi.mocked(HTMLElement.prototype.animate).mock.calls[0])
      .toEqual([[{ filter: "brightness(1.3)" }, { filter: "brightness(1)" }], { duration: 230 }]);
  });

  it.each([
    ["in a scene", () => show({ motion: true, intensity: 0.75 })],
    ["with the interface's motion off", () => { document.documentElement.setAttribute("data-motion", "off"); show(); }],
    ["when the system asks for reduced motion", () => { reduced.set(true); show(); }],
  ])("no flash %s", (_name, open) => {
    open();
    press("Next track");
    expect(flashed).toEqual([]);
  });
});

describe("physical stage", () => {
  const stage = (id: string, part: "environment" | "instrument" | "detail", extra = {}) => {
    store = seeking();
    view.render(<Physical scene={sceneById(id)!} part={part} track={track} index={0} suspended={false} editing={false} clean={false}
      motion accent="#ffb359" intensity={0.75} orientation="wide" store={store} {...extra} />);
    return view.host.querySelector<HTMLElement>(".physical-part")!;
  };

  it("publishes motion, activity, lens, accent, finish level and the record's revolution time", () => {
    const part = stage("risograph", "instrument");
    expect(part.dataset.active).toBe("true");
    expect(part.dataset.motion).toBe("true");
    expect(part.dataset.lens).toBe("ice");
    expect(part.style.getPropertyValue("--hardware-accent")).toBe("#ffb359");
    const level = Number(part.style.getPropertyValue("--finish-level"));
    expect(part.style.getPropertyValue("--vinyl-speed")).toBe(`${4 - 2.67 * level}s`);
    expect(stage("risograph", "environment").dataset.active).toBe("false");
    expect(stage("retro", "instrument", { clean: true }).dataset.active).toBe("false");
  });

  it("draws 24 foil rails for the resin bed and 52 grain lines for the walnut desk", () => {
    expect(stage("y2k", "environment").querySelectorAll(".foil-rail")).toHaveLength(24);
    expect(stage("risograph", "environment").querySelectorAll(".wood-grain")).toHaveLength(52);
  });

  it("the tape monitor's transport is the tape transport; the other scenes keep the workspace one", () => {
    const keys = (part: HTMLElement) => [...part.querySelectorAll(".tape-transport .transport-key")].map((b) => b.getAttribute("aria-label"));
    expect(keys(stage("retro", "instrument"))).toEqual(["Previous track", "Play playback", "Next track"]);
    expect(keys(stage("y2k", "instrument"))).toEqual([]);
    expect(stage("y2k", "instrument").querySelector(".physical-transport .transport-key")).not.toBeNull();
  });

  it("renders nothing again when only the played position moves on", () => {
    store = seeking();
    let renders = 0;
    view.render(<Profiler id="stage" onRender={() => { renders += 1; }}><Physical scene={sceneById("risograph")!} part="detail" track={track}
      index={0} suspended={false} editing={false} clean={false} motion accent="#ffb359" intensity={0.75} orientation="wide" store={store} /></Profiler>);
    const after = renders;
    for (const seconds of [11, 12, 13]) act(() => store.setPosition(seconds));
    expect(renders).toBe(after);
    act(() => store.set({ playing: !store.state.playing }));
    expect(renders).toBeGreaterThan(after);
  });

  it("the walnut scene's sleeve nudges for as long as the record exchanges", async () => {
    const reduced = fakeReducedMotion(false);
    setDocumentVisible(true);
    try {
      const sleeve = () => stage("risograph", "detail").querySelector(".reversible-sleeve")!;
      expect(sleeve().hasAttribute("data-exchanging")).toBe(false);
      view.render(<Physical scene={sceneById("risograph")!} part="detail" track={{ ...track, title: "Next" }} index={0} suspended={false}
        editing={false} clean={false} motion accent="#ffb359" intensity={0.75} orientation="wide" store={store} />);
      expect(view.host.querySelector(".reversible-sleeve")!.getAttribute("data-exchanging")).toBe("true");
      await settle(979);
      expect(view.host.querySelector(".reversible-sleeve")!.getAttribute("data-exchanging")).toBe("true");
      await settle(2);
      expect(view.host.querySelector(".reversible-sleeve")!.hasAttribute("data-exchanging")).toBe(false);
    } finally {
      reduced.restore();
    }
  });

  it("the tape monitor's cassette deck hides its user controls when the scene is not interactive", () => {
    expect(stage("retro", "instrument").querySelector(".mc-tape")).not.toBeNull();
    expect(stage("retro", "instrument", { editing: true }).querySelector("[aria-label='Wind forward ten seconds']")).toBeNull();
  });
});

describe("button names hold the text each button shows", () => {
  // The words of a text, as an assistive reader matches a spoken label: case and punctuation aside.
  const words = (s: string) => s.toLowerCase().split(/[^\p{L}\p{N}]+/u).filter(Boolean);
  const holds = (name: string[], shown: string[]) => name.some((_, i) => shown.every((w, j) => name[i + j] === w));
  const mismatches = () => [...view.host.querySelectorAll("button[aria-label]")]
    .filter((b) => {
      // Text nodes one by one, as separate boxes read apart.
      const texts = document.createTreeWalker(b, NodeFilter.SHOW_TEXT);
      const shown: string[] = [];
      while (texts.nextNode()) shown.push(...words(texts.currentNode.textContent ?? ""));
      return shown.length > 0 && !holds(words(b.getAttribute("aria-label")!), shown);
    })
    .map((b) => `${b.getAttribute("aria-label")} / ${b.textContent}`);
  const plain = { ...track, album: "Disc" };
  const cases: [string, () => React.ReactElement, string[]][] = [
    ["cassette deck", () => <CassetteDeck {...props()} />, ["Lock cassette reel seeking", "Show time remaining on tape counter", "Cassette bay light"]],
    ["hi-fi stack", () => <Mechanical {...props({ index: 1, jacket: null })} />,
      ["Double meter sensitivity", "Slow meter response", "Hold maximum band peak", "Left speaker grille"]],
    ["portable", () => <Mechanical {...props({ skin: "y2k", jacket: null })} />, ["Amber LCD lens"]],
    ["listening studio without a cover", () => <ListeningStudio {...props({ skin: "risograph", track: plain, jacket: null })} />,
      ["Flip record sleeve", "Recent sleeves", "Listening room"]],
    ["walnut turntable sleeve", () => <Physical scene={sceneById("risograph")!} part="detail" track={plain} index={0} suspended={false}
      editing={false} clean={false} motion accent="#ffb359" intensity={0.75} orientation="wide" store={store} />, ["Flip record sleeve"]],
  ];

  it.each(cases)("%s, before and after each toggle", (_, room, toggles) => {
    storageLayer().write(ROOM_KEY, "true");
    store = seeking();
    view.render(room());
    expect(mismatches()).toEqual([]);
    for (const name of toggles) {
      press(name);
      expect(mismatches(), name).toEqual([]);
    }
  });
});
