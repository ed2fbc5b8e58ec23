import { act, Profiler } from "react";
import { describe, expect, it } from "vitest";
import { createPreviewStore } from "../../../common/controller";
import { PICTURE_EVENT } from "../../../common/media/profileImages";
import { PROFILE_CHANGED } from "../../../common/profile/favorite";
import { PROFILE_KEY, SECTIONS_KEY, defaultProfile, defaultSections, type Sections } from "../../../common/profile/records";
import { sceneById } from "../../../common/stage";
import { otherWindowWrites } from "../../../common/storage/testing";
import type { RoomProps, StageProps } from "../props";
import { mountTestRoot } from "../testing";
import { Personal } from "./PersonalStage";
import { addLabel, addSong, moveSongUp, removeSong, switchColumn } from "./profileSections";
import { Profile } from "./Worlds";

const view = mountTestRoot();
const track = { title: "Tides Over Glass", artist: "Mara Vell", album: "Low Harbour", artwork: "" };
const k = (n: number) => JSON.stringify([n, `Song ${n}`, "A", "B", 200]);
const taped = (n: number): Sections => ({
  ...defaultSections(),
  tape: Array.from({ length: n }, (_, i) => `Song ${i + 1}`),
  recordings: Array.from({ length: n }, (_, i) => k(i + 1)),
});

const buttons = () => [...view.host.querySelectorAll("button")];
const named = (name: string) => {
  const b = buttons().find((x) => (x.getAttribute("aria-label") ?? x.textContent?.trim()) === name);
  if (!b) throw new Error(`no button ${name}`);
  return b;
};
const click = (name: string) => act(() => named(name).click());
const stored = <T,>(key: string): T => JSON.parse(localStorage.getItem(key) ?? "null") as T;

function room(props: Partial<RoomProps> = {}, store = createPreviewStore()) {
  view.render(
    <Profile skin="myspace" track={track} index={0} visible fullscreen={false} clean={false} suspended={false}
      scope={<div className="deck-case" />} song={null} controls={<div className="deck-transport" />} jacket={null}
      store={store} {...props} />,
  );
}

describe("mixtape", () => {
  it("moves and removes a song together with its recording key", () => {
    const moved = moveSongUp(taped(6), 4);
    expect(moved.tape.slice(3, 5)).toEqual(["Song 5", "Song 4"]);
    expect(moved.recordings!.slice(3, 5)).toEqual([k(5), k(4)]);
    const removed = removeSong(taped(6), 2);
    expect(removed.tape).not.toContain("Song 3");
    expect(removed.recordings).toEqual([1, 2, 4, 5, 6].map(k));
  });

  it.each<[string, Sections, string, string]>([
    ["an empty tape", defaultSections(), k(9), "Add this song to my list (0/8)"],
    ["a song already on tape", taped(3), k(2), "On tape (3/8)"],
    ["a full tape", taped(8), k(9), "Tape full (8/8)"],
  ])("labels the add button for %s", (_, s, key, label) => {
    expect(addLabel(s, key)).toBe(label);
  });

  it("refuses a ninth song and a song already on tape", () => {
    expect(addSong(taped(8), "Song 9", k(9)).tape).toHaveLength(8);
    expect(addSong(taped(3), "again", k(2)).tape).toHaveLength(3);
  });

  it("adds the playing song once, and B1 becomes A4 when moved up", async () => {
    localStorage.setItem(SECTIONS_KEY, JSON.stringify(taped(4)));
    room();
    click("Add this song to my list (4/8)");
    const after = stored<Sections>(SECTIONS_KEY);
    expect(after.tape[4]).toBe("Tides Over Glass · Mara Vell · Low Harbour");
    expect(named("On tape (5/8)").disabled).toBe(true);
    click("Move song 5 up");
    const labels = [...view.host.querySelectorAll(".club-songs li")].map((li) => li.textContent?.slice(0, 2));
    expect(labels).toEqual(["A1", "A2", "A3", "A4", "B1"]);
    expect(view.host.querySelectorAll(".club-song")[3].textContent).toBe("Tides Over Glass · Mara Vell · Low Harbour");
    expect(stored<Sections>(SECTIONS_KEY).recordings![3]).toBe(after.recordings![4]);
  });
});

describe("profile room", () => {
  it("renders again for a new song, not for the position moving on", async () => {
    const store = createPreviewStore();
    let commits = 0;
    view.render(
      <Profiler id="room" onRender={() => { commits += 1; }}>
        <Profile skin="myspace" track={track} index={0} visible fullscreen={false} clean={false} suspended={false}
          scope={null} song={null} controls={null} jacket={null} store={store} />
      </Profiler>,
    );
    // The first state names the song.
    await act(() => store.dispatch({ type: "seek", seconds: 30 }));
    const shown = commits;
    await act(() => store.dispatch({ type: "seek", seconds: 31 }));
    await act(() => store.dispatch({ type: "seek", seconds: 32 }));
    expect(commits).toBe(shown);
    await act(() => store.dispatch({ type: "next" }));
    expect(commits).toBeGreaterThan(shown);
    click("Add this song to my list (0/8)");
    expect(stored<Sections>(SECTIONS_KEY).tape).toEqual(["Solstice Engine · The Quiet Relay · Long Day"]);
  });

  it("turns the tape's reels while the controller plays, and stops them on pause", async () => {
    const store = createPreviewStore();
    room({}, store);
    await act(() => store.initialize());
    const live = () => view.host.querySelector(".club-tape")?.getAttribute("data-live");
    expect(live()).toBe("true");
    await act(() => store.dispatch({ type: "playPause" }));
    expect(live()).toBe("false");
  });

  it("switches a section to the end of the other column; me, music and meter stay", () => {
    const s = switchColumn(defaultSections(), "stickers");
    expect(s.profile).toEqual(["me", "bulletin", "survey"]);
    expect(s.playlist).toEqual(["music", "meter", "mix", "stickers"]);
    expect(switchColumn(defaultSections(), "meter")).toEqual(defaultSections());
    room();
    click("Edit profile");
    expect(buttons().some((b) => b.getAttribute("aria-label") === "Switch column for About me")).toBe(false);
    expect(named("Move About me up").disabled).toBe(true);
    click("Switch column for Sticker book");
    expect(stored<Sections>(SECTIONS_KEY).playlist).toEqual(["music", "meter", "mix", "stickers"]);
    const columns = [...view.host.querySelectorAll(".club-column")].map((c) =>
      [...c.querySelectorAll("[data-section]")].map((x) => x.getAttribute("data-section")));
    // The survey stays hidden without an answer.
    expect(columns).toEqual([["me", "bulletin"], ["music", "meter", "mix", "stickers"]]);
  });

  it("keeps the header strip and the editor inert while clean", () => {
    room({ clean: true });
    expect(view.host.querySelector(".club-strip")?.hasAttribute("inert")).toBe(true);
  });

  it("never hands an unchecked picture address to the weave", () => {
    room();
    act(() => {
      window.dispatchEvent(new CustomEvent(PICTURE_EVENT.profile, {
        detail: { wallpaper: 'data:image/png;base64,AA") , url("https://x.test/t', avatar: "javascript:alert(1)" },
      }));
    });
    expect(view.host.querySelector(".club-weave")?.hasAttribute("data-picture")).toBe(false);
    expect(view.host.querySelector(".club-avatar img")).toBeNull();
    act(() => {
      window.dispatchEvent(new CustomEvent(PICTURE_EVENT.profile, { detail: { wallpaper: "data:image/webp;base64,AAAA" } }));
    });
    expect((view.host.querySelector(".club-weave") as HTMLElement).style.backgroundImage).toBe('url("data:image/webp;base64,AAAA")');
  });
});

describe("favorite song", () => {
  const settle = () => act(async () => { for (let i = 0; i < 10; i += 1) await Promise.resolve(); });

  it("saves the playing song as title · artist with its record", async () => {
    room();
    click("Use playing song");
    await settle();
    const p = stored<ReturnType<typeof defaultProfile>>(PROFILE_KEY);
    expect(p.favorite).toBe("Tides Over Glass · Mara Vell");
    expect(p.record).toMatchObject({ title: "Tides Over Glass", album: "Low Harbour", artwork: "/artwork/tides.svg" });
    expect(view.host.querySelector(".club-favorite strong")?.textContent).toBe("Tides Over Glass");
  });

  it("writes nothing when another window changed the favorite since it was shown", async () => {
    room();
    // The other window's write lands after this view showed "no favorite", with no event yet.
    const theirs = JSON.stringify({ ...defaultProfile(), favorite: "Theirs · Band" });
    localStorage.setItem(PROFILE_KEY, theirs);
    click("Use playing song");
    await settle();
    expect(localStorage.getItem(PROFILE_KEY)).toBe(theirs);
    expect(view.host.querySelector(".club-error")?.textContent).toBe(PROFILE_CHANGED);
    act(() => otherWindowWrites(PROFILE_KEY, theirs));
    expect(view.host.querySelector(".club-favorite strong")?.textContent).toBe("Theirs · Band");
  });

  it("a hand-typed song drops the played song's id and duration", async () => {
    room();
    click("Use playing song");
    await settle();
    click("Edit favorite");
    const title = view.host.querySelector<HTMLInputElement>(".club-favorite-form input")!;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(title, "Tides (live)");
      title.dispatchEvent(new Event("input", { bubbles: true }));
    });
    click("Save favorite");
    await settle();
    const p = stored<ReturnType<typeof defaultProfile>>(PROFILE_KEY);
    expect(p.favorite).toBe("Tides (live) · Mara Vell");
    expect(p.record).not.toHaveProperty("durationSeconds");
  });
});

describe("personal stage", () => {
  const stage = (scene: "myspace" | "xp", part: StageProps["part"], props: Partial<StageProps> = {}) => view.render(
    <Personal scene={sceneById(scene)!} part={part} track={track} index={0} suspended={false} editing={false} clean={false}
      motion={false} accent="#ff8ccc" intensity={0.75} orientation="wide" store={createPreviewStore()} {...props} />,
  );
  const wallpaper = () => named("Change room wallpaper").textContent;

  it("steps the room wallpaper through three papers, four with a picture, and stores nothing", () => {
    stage("myspace", "environment");
    const seen = [wallpaper()];
    for (let i = 0; i < 3; i += 1) { click("Change room wallpaper"); seen.push(wallpaper()); }
    expect(seen).toEqual(["Love letters »", "Checkers »", "After midnight »", "Love letters »"]);
    act(() => {
      window.dispatchEvent(new CustomEvent(PICTURE_EVENT.profile, { detail: { wallpaper: "data:image/webp;base64,AAAA" } }));
    });
    const withPicture = [wallpaper()];
    for (let i = 0; i < 4; i += 1) { click("Change room wallpaper"); withPicture.push(wallpaper()); }
    expect(new Set(withPicture).size).toBe(4);
    expect(withPicture).toContain("My wallpaper »");
    expect(localStorage.length).toBe(0);
  });

  it("cycles the profile notes that have text, with the mixtape songs under its title", () => {
    localStorage.setItem(SECTIONS_KEY, JSON.stringify({ ...taped(1), answers: ["Blue", "", "", ""] }));
    stage("myspace", "detail");
    const labels: string[] = [];
    for (let i = 0; i < 4; i += 1) {
      const next = buttons().find((b) => b.getAttribute("aria-label")?.startsWith("Next profile note, "))!;
      labels.push(`${next.getAttribute("aria-label")} ${next.textContent}`);
      act(() => next.click());
    }
    expect(labels).toEqual([
      "Next profile note, About me 1/3 »",
      "Next profile note, First record 2/3 »",
      "Next profile note, Songs for the ride home · 1 3/3 »",
      "Next profile note, About me 1/3 »",
    ]);
  });

  it.each<[string, Partial<StageProps>]>([["editing", { editing: true }], ["clean", { clean: true }], ["suspended", { suspended: true }]])(
    "hides its controls while %s", (_, props) => {
      stage("myspace", "detail", props);
      expect(buttons()).toHaveLength(0);
      stage("xp", "environment", props);
      expect(buttons()).toHaveLength(0);
    },
  );
});
