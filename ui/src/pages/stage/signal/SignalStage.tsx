// The themed parts of the cyberpunk and anime scenes: the elevated-railway
// city and the station rack, the ink paper and the anime film.
import { memo, useMemo } from "react";
import { controller } from "../../../common/controller";
import { accentColours, themeStore, useFinish } from "../../../common/theme";
import { AnimeRoom } from "../anime/AnimeRoom";
import type { StageProps } from "../props";
import { DeskTabs, OpticalBench, PatchPanel, ScanPanel } from "./opticalBench";
import { FieldScreen, FieldSwitches, FieldTools, GateControls, ReceiverScreens, TowerRail, heldLabel } from "./panels";
import { useStation } from "./station";
import type { Inks } from "./strands";
import "./signal.css";

/** The station inks: the signature pair, else the cyberpunk finish colours. */
export function useStationInks(): Inks {
  const finish = useFinish("cyberpunk");
  return useMemo(() => {
    if (finish.variant === "signature") return { accent: "#ff876b", second: "#70eeeb" };
    const c = accentColours("cyberpunk", finish, themeStore().artworkPalette());
    return { accent: c.accent, second: c.second };
  }, [finish]);
}

const City = memo(function City() {
  const far = Array.from({ length: 26 }, (_, i) => ({ x: i * 4 + ((i * 7) % 3), h: 18 + ((i * 37) % 23) }));
  const near = Array.from({ length: 15 }, (_, i) => ({ x: i * 7 + ((i * 5) % 4), h: 26 + ((i * 53) % 31) }));
  return (
    <svg className="railway-city" viewBox="0 0 104 60" preserveAspectRatio="xMidYMax slice" aria-hidden="true">
      <defs>
        <linearGradient id="rail-haze" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stopColor="#1a0f2b" /><stop offset="1" stopColor="#3a1530" /></linearGradient>
      </defs>
      <rect width="104" height="60" fill="url(#rail-haze)" />
      <g opacity="0.35" fill="#2a2545">{far.map((b) => <rect key={b.x} x={b.x} y={44 - b.h} width="3.4" height={b.h} />)}</g>
      <g opacity="0.85" fill="#120d1f">{near.map((b) => <rect key={b.x} x={b.x} y={52 - b.h * 0.8} width="5.6" height={b.h} />)}</g>
      <g fill="#ffb36b" opacity="0.7">{near.flatMap((b, i) => [0, 1, 2].map((k) => (
        (i + k) % 3 ? <rect key={`${b.x}-${k}`} x={b.x + 1 + k * 1.4} y={54 - b.h * 0.8 + 3 + k * 4} width="0.7" height="0.9" /> : null)))}</g>
      <rect y="51" width="104" height="1.2" fill="#ff876b" opacity="0.6" />
      <rect y="53.5" width="104" height="0.6" fill="#70eeeb" opacity="0.5" />
    </svg>
  );
});

const NAMES = ["Crosscurrent", "Skyline", "Telegraph"];

function Rack(props: StageProps) {
  const { index, editing, suspended, clean, motion, intensity, onInstrument, store = controller } = props;
  const interactive = !editing && !suspended && !clean;
  const inks = useStationInks();
  const st = useStation({ store, gainK: 0.25 + intensity, suspended, glide: false, inks });
  const paused = suspended || !motion;
  const station = index === 1 || index === 2 ? index : 0;
  const toField = () => onInstrument?.(0);
  return (
    <div className="relay-rack" data-station={station} data-active={interactive ? "true" : "false"}>
      {station === 0 ? (
        <>
          <FieldScreen st={st} inks={inks} interactive={interactive} room={false} paused={paused} />
          {interactive ? (
            <div className="rack-tuning">
              <FieldTools st={st} room={false} store={store} />
              <DeskTabs st={st} />
              <FieldSwitches st={st} room={false} />
              {st.desk.panel === "patch" ? <PatchPanel st={st} inks={inks} /> : null}
              {st.desk.panel === "scan" ? <ScanPanel st={st} inks={inks} room={false} /> : null}
            </div>
          ) : null}
          {interactive ? <div className="rack-rail"><OpticalBench st={st} interactive={interactive} /></div> : null}
        </>
      ) : (
        <div className="receiver">
          <header className="receiver-head"><span>{NAMES[station]}</span><span>{heldLabel(st)}</span></header>
          <ReceiverScreens st={st} inks={inks} screen={station === 1 ? "city" : "tape"} paused={paused} interactive={interactive} />
          {interactive ? (
            <>
              <GateControls st={st} onPlate={toField} />
              <TowerRail st={st} onProbe={toField} />
            </>
          ) : null}
        </div>
      )}
    </div>
  );
}

export function Signal(props: StageProps) {
  const { scene, part, track } = props;
  if (scene.id === "cyberpunk") {
    if (part === "environment") return <City />;
    return <Rack key={`${track.title}\n${track.artist}\n${track.album}`} {...props} />;
  }
  if (scene.id === "anime") {
    if (part === "environment") return <div className="ink-paper" aria-hidden="true" />;
    return (
      <AnimeRoom track={track} visible controls={null} clean={props.clean || props.editing || props.suspended} suspended={props.suspended}
        stage={{ motion: props.motion, intensity: props.intensity }} store={props.store} />
    );
  }
  return null;
}
