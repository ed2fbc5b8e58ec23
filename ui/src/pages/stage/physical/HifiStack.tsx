// The retro skin's hi-fi stack: a receiver, a spectrum analyzer with a peak
// meter and probe, and an integrated amplifier between two speaker towers
// whose cones the theme meter drives.
import { useState } from "react";
import { controller, useController } from "../../../common/controller";
import { safeArtwork } from "../../../common/controller/checks";
import { ThemeMeter } from "../../../common/meters";
import { StillBoxes } from "../../../common/scenery";
import { useStageSetting } from "../../../common/stage";
import { Artwork } from "../../player/parts";
import { isBool, type MechanicalProps } from "./hardware";

export const DIMMER_KEY = "qrv2.receiver.dimmer";
export const TRAVEL_KEY = "qrv2.receiver.travel";
export const isTravel = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 40 && (v as number) <= 150;
const REGIONS = ["Low", "Mid", "High"] as const;
/** The analyzer scale, with ideographic spaces around the dots. */
export const BANDS_TEXT = "Low\u3000·\u3000Mid\u3000·\u3000High";
const grilleText = (side: "left" | "right", lifted: boolean) => `${side === "left" ? "L" : "R"} · ${lifted ? "Fit" : "Lift"} grille`;

function Tower({ side, lifted }: { side: "left" | "right"; lifted: boolean }) {
  return (
    <div className={`amp-tower amp-${side}`} data-grille={lifted ? "lifted" : "fitted"} aria-hidden="true">
      <StillBoxes />
      <span className="amp-cone amp-tweeter" />
      <span className="amp-cone amp-middle" />
      <span className="amp-cone amp-woofer" />
      <span className="amp-grille" />
    </div>
  );
}

export function HifiStack({ track, visible, clean, suspended, controls, stage, store = controller }: MechanicalProps) {
  const state = useController(store);
  const inScene = !!stage;
  const [dim, setDim, dimMessage] = useStageSetting(DIMMER_KEY, inScene, false, isBool);
  const [travel, setTravel, travelMessage] = useStageSetting(TRAVEL_KEY, inScene, 100, isTravel);
  const [zoom, setZoom] = useState(false);
  const [slow, setSlow] = useState(false);
  const [probe, setProbe] = useState(0);
  const [latch, setLatch] = useState(false);
  const [lifted, setLifted] = useState({ left: false, right: false });
  const passive = inScene && (clean || suspended);
  const motion = (stage?.motion ?? true) && !suspended;
  const region = REGIONS[probe];
  const message = dimMessage || travelMessage;
  const art = safeArtwork(track.artwork);
  const rangeText = `Range ×${zoom ? 2 : 1}`;
  const speedText = slow ? "Slow" : "Fast";
  const holdText = latch ? "Release" : "Peak hold";

  return (
    <div className="amp-stack" data-dim={dim ? "true" : "false"} data-zoom={zoom ? "true" : "false"} data-slow={slow ? "true" : "false"}
      data-latch={latch ? "true" : "false"} data-travel={travel} data-probe={probe}>
      <Tower side="left" lifted={lifted.left} />
      <div className="amp-rack">
        <section className="amp-receiver" aria-label="Digital receiver">
          <header className="amp-brand"><b>PLINKARD </b><span>Digital receiver</span></header>
          {passive ? null : (
            <button type="button" className="amp-key" aria-pressed={dim} onClick={() => setDim(!dim)}>Dimmer</button>
          )}
          <div className="amp-display">
            <Artwork src={art} className="amp-art" />
            <span className="amp-state">{state.playing ? "▶ PLAY" : "Ⅱ PAUSE"}</span>
            {inScene ? null : <><strong className="amp-title">{track.title}</strong><span className="amp-artist">{track.artist}</span></>}
            <span className="amp-album">{track.album || "—"}</span>
          </div>
          {message ? <p className="amp-alert" role="status">{message}</p> : null}
        </section>
        {visible ? (
          <section className="amp-analyzer" aria-label="Spectrum analyzer">
            <header className="amp-brand"><span>Spectrum analyzer</span><small>{BANDS_TEXT}</small></header>
            <ThemeMeter skin="retro" variant={1} lowLight={dim} motion={motion} suspended={suspended}
              gain={stage ? 0.25 + stage.intensity : 1} className="amp-meter" store={store} />
            {passive ? (
              <p className="amp-peak-name">{region} · Peak meter</p>
            ) : (
              <div className="amp-peak">
                <button type="button" className="amp-key" aria-label={`Double meter sensitivity: ${rangeText}`} aria-pressed={zoom} onClick={() => setZoom(!zoom)}>
                  {rangeText}
                </button>
                <button type="button" className="amp-key" aria-label={`Slow meter response: ${speedText}`} aria-pressed={slow} onClick={() => setSlow(!slow)}>
                  {speedText}
                </button>
                <div className="amp-regions" role="group" aria-label="Inspect frequency region">
                  {REGIONS.map((r, i) => (
                    <button key={r} type="button" className="amp-key" aria-pressed={probe === i} onClick={() => setProbe(i)}>{r}</button>
                  ))}
                </div>
                <div className="amp-probe" role="img" aria-label={`${region} band energy and peak`} data-probe={probe}
                  data-zoom={zoom ? "true" : "false"} data-slow={slow ? "true" : "false"} data-latch={latch ? "true" : "false"}>
                  <span className="amp-probe-energy" /><span className="amp-probe-peak" />
                </div>
                <button type="button" className="amp-key" aria-label={`Hold maximum band peak: ${holdText}`} aria-pressed={latch} onClick={() => setLatch(!latch)}>
                  {holdText}
                </button>
                <label className="amp-travel">
                  <span>Cone travel</span>
                  <input type="range" min={40} max={150} step={5} value={travel} aria-valuetext={`${travel}%`}
                    onChange={(e) => { const v = Number(e.currentTarget.value); if (isTravel(v)) setTravel(v); }} />
                  <output>{travel}%</output>
                </label>
              </div>
            )}
          </section>
        ) : null}
        <section className="amp-amplifier" aria-label="Integrated amplifier">
          <header className="amp-brand"><span>Integrated amplifier</span></header>
          {passive ? null : (
            <div className="amp-grilles">
              {(["left", "right"] as const).map((side) => (
                <button key={side} type="button" className="amp-key" aria-label={`${side === "left" ? "Left" : "Right"} speaker grille: ${grilleText(side, lifted[side])}`}
                  aria-pressed={lifted[side]} onClick={() => setLifted({ ...lifted, [side]: !lifted[side] })}>
                  {grilleText(side, lifted[side])}
                </button>
              ))}
            </div>
          )}
          {controls}
        </section>
      </div>
      <Tower side="right" lifted={lifted.right} />
    </div>
  );
}

/** The stack's volume in a scene when it cannot be turned: the volume and "%", or "—". */
export function VolumeReadout({ store = controller }: { store?: MechanicalProps["store"] }) {
  const state = useController(store);
  const v = state.volume;
  return <output className="amp-volume" aria-label="Volume">{typeof v === "number" && Number.isFinite(v) ? `${Math.round(v)}%` : "—"}</output>;
}
