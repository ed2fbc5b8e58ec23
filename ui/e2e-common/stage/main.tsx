// One scene of the listening scene, or one skin's room, on the preview store,
// One scene of the listening scene, or one skin's room, on the preview store,
// for looking at in a browser: ?scene=<id>[&index=n][&clean], ?room=<skin>[&index=n]
// or ?jacket=<skin> (the skin's jacket as the theme deck shows it; for the disc
// and profile decks also a still copy and the instrument with its drawer).
import { createRoot } from "react-dom/client";
import { useController } from "../../src/common/controller";
import { sceneById } from "../../src/common/stage";
import { startTheme } from "../../src/common/theme";
import { isThemeId } from "../../src/common/theme/themes";
import { Jacket, ListeningScene, ThemeRoom, jacketModuleOf, progressOf, turntableInteractive } from "../../src/pages/stage";
import { ScopeInstrument } from "../../src/pages/stage/instrument/Instrument";
import { Artwork, PlaybackStrip, Transport } from "../../src/pages/player/parts";
import { shownTrack } from "../../src/pages/player/track";
import "../../src/pages/player/player.css";
import { controller } from "../../src/common/controller";

const params = new URLSearchParams(location.search);
const scene = sceneById(params.get("scene"));
const roomSkin = params.get("room") ?? params.get("jacket");
const index = Number(params.get("index") ?? 0);
const skin = scene?.skin ?? (isThemeId(roomSkin) ? roomSkin : "modern");
localStorage.setItem("qrv2.skin.v1", skin);
startTheme();

function SceneLook() {
  const state = useController(controller);
  const track = shownTrack(state, controller.mode);
  return (
    <div className="fs-player" style={{ position: "fixed", inset: 0 }}>
      <ListeningScene scene={scene!} track={track} index={index} clean={params.has("clean")} onInstrument={() => undefined}
        renderPart={(part) => {
          if (part === "artwork") return <Artwork src={track.artwork} className="scene-cover" />;
          if (part === "type") return <div className="scene-copy"><h2 className="scene-title">{track.title}</h2><p className="scene-artist">{track.artist}</p></div>;
          if (part === "playback") return <PlaybackStrip state={state} controls progress volume />;
          return null;
        }} />
    </div>
  );
}

function useJacket() {
  const state = useController(controller);
  const track = shownTrack(state, controller.mode);
  return jacketModuleOf(skin) ? (
    <Jacket skin={skin} track={track} playing={state.playing} progress={progressOf(state.media?.positionSeconds, state.media?.durationSeconds)}
      interactive={skin !== "risograph" || turntableInteractive(track, state.media)} className="deck-jacket" />
  ) : null;
}

function RoomLook() {
  const state = useController(controller);
  const track = shownTrack(state, controller.mode);
  const jacket = useJacket();
  const s = skin;
  return (
    <div className="look-room home-deck theme-deck" data-theme-deck={s}>
      <ThemeRoom skin={s} track={track} index={index} visible fullscreen={false} clean={false} suspended={false}
        scope={<div className="deck-case"><ScopeInstrument skin={s} index={index} /></div>}
        song={<div className="deck-song look-copy"><Artwork src={track.artwork} className="home-cover deck-cover" /><div><h2>{track.title}</h2><p>{track.artist}</p></div></div>}
        controls={<div className="deck-transport"><Transport state={state} /></div>} jacket={jacket}
        fallback={<p>No room for {s}</p>} />
    </div>
  );
}

function JacketLook() {
  const state = useController(controller);
  const track = shownTrack(state, controller.mode);
  const jacket = useJacket();
  if (skin !== "y2k" && skin !== "myspace") return <div style={{ width: 560, padding: 24 }}>{jacket}</div>;
  return (
    <div className="look-jacket home-deck theme-deck" data-theme-deck={skin}>
      <div className="deck-song look-copy">{jacket}</div>
      <Jacket skin={skin} track={track} playing={state.playing} interactive={false} progress={0.42} />
      <div className="deck-case look-scope"><ScopeInstrument skin={skin} index={index} /></div>
    </div>
  );
}

createRoot(document.getElementById("root")!).render(scene ? <SceneLook /> : params.has("jacket") ? <JacketLook /> : <RoomLook />);
