// One scene of the listening scene, or one skin's room, on the preview store,
// for looking at in a browser: ?scene=<id>[&index=n][&clean] or ?room=<skin>[&index=n].
import { createRoot } from "react-dom/client";
import { useController } from "../../src/common/controller";
import { sceneById } from "../../src/common/stage";
import { startTheme } from "../../src/common/theme";
import { isThemeId } from "../../src/common/theme/themes";
import { ListeningScene, ThemeRoom } from "../../src/pages/stage";
import { ScopeInstrument } from "../../src/pages/stage/instrument/Instrument";
import { Artwork, PlaybackStrip, Transport } from "../../src/pages/player/parts";
import { shownTrack } from "../../src/pages/player/track";
import "../../src/pages/player/player.css";
import { controller } from "../../src/common/controller";

const params = new URLSearchParams(location.search);
const scene = sceneById(params.get("scene"));
const roomSkin = params.get("room");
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

function RoomLook() {
  const state = useController(controller);
  const track = shownTrack(state, controller.mode);
  const s = skin;
  return (
    <div className="look-room home-deck theme-deck" data-theme-deck={s}>
      <ThemeRoom skin={s} track={track} index={index} visible fullscreen={false} clean={false} suspended={false}
        scope={<div className="deck-case"><ScopeInstrument skin={s} index={index} /></div>}
        song={<div className="deck-song look-copy"><Artwork src={track.artwork} className="deck-cover" /><div><h2>{track.title}</h2><p>{track.artist}</p></div></div>}
        controls={<div className="deck-transport"><Transport state={state} /></div>} jacket={null}
        fallback={<p>No room for {s}</p>} />
    </div>
  );
}

createRoot(document.getElementById("root")!).render(scene ? <SceneLook /> : <RoomLook />);
