// Edition art of the glassy themes: the aero lagoon, the xp hills with a music
// window, and the y2k resin disc.
import { ArtFrame, Stops } from "./frame";

const CLOUDS = [[70, 40, 1], [168, 28, 0.7], [300, 46, 0.9], [392, 26, 0.6], [452, 56, 0.8]] as const;
const BUBBLES = [[58, 132, 9], [92, 104, 6], [128, 150, 11], [352, 122, 7], [388, 98, 12], [420, 148, 8], [446, 112, 5]] as const;
const SPECTRUM = Array.from({ length: 29 }, (_, k) => 8 + Math.round(22 * Math.abs(Math.sin(k * 0.7) * Math.cos(k * 0.23))));

function Cloud({ x, y, s }: { x: number; y: number; s: number }) {
  return (
    <g transform={`translate(${x} ${y}) scale(${s})`} fill="#fff" opacity="0.85">
      <ellipse cx="0" cy="8" rx="34" ry="11" />
      <circle cx="-12" cy="2" r="12" />
      <circle cx="8" cy="-2" r="15" />
      <circle cx="24" cy="5" r="9" />
    </g>
  );
}

function Landscape({ id, fixed }: { id: string; fixed: boolean }) {
  // The aero sky follows the lagoon light through custom properties; xp keeps its colours.
  const v = (name: string, day: string) => (fixed ? day : `var(${name}, ${day})`);
  return (
    <>
      <defs>
        <linearGradient id={`${id}-sky`} x1="0" y1="0" x2="0" y2="1">
          <Stops list={[
            [0, v("--lagoon-zenith", "#0074d5")], [0.45, v("--lagoon-sky", "#1fd9ff")],
            [0.8, v("--lagoon-horizon", "#eafff7")], [1, v("--lagoon-mist", "#73ffef")],
          ]} />
        </linearGradient>
        <radialGradient id={`${id}-sun`} cx="0.78" cy="0.2" r="0.35">
          <Stops list={[[0, "#fffbe0", 0.95], [0.3, "#fff6b0", 0.45], [1, "#fff6b0", 0]]} />
        </radialGradient>
        <linearGradient id={`${id}-wave`} x1="0" y1="0" x2="0" y2="1">
          <Stops list={[[0, "#22c7ff", 0.85], [1, "#0078c8", 0.95]]} />
        </linearGradient>
        <radialGradient id={`${id}-bubble`} cx="0.35" cy="0.3" r="0.7">
          <Stops list={[[0, "#fff", 0.95], [0.35, "#fff", 0.2], [0.9, "#bff6ff", 0.35], [1, "#fff", 0.8]]} />
        </radialGradient>
      </defs>
      <rect width="480" height="200" fill={`url(#${id}-sky)`} />
      <rect width="480" height="200" fill={`url(#${id}-sun)`} />
      {CLOUDS.map(([x, y, s], k) => <Cloud key={k} x={x} y={y} s={s} />)}
      <path d="M0 128 C70 96 150 104 220 122 S360 98 480 116 V200 H0 Z" fill={v("--lagoon-ridge", "#eeff75")} />
      <path d="M0 140 C90 118 170 132 250 138 S390 120 480 132 V200 H0 Z" fill={v("--lagoon-grass", "#92dd00")} />
      <path d="M0 154 C100 140 200 156 300 150 S420 140 480 148 V200 H0 Z" fill={v("--lagoon-bank", "#0c954a")} />
      <path d="M0 168 C60 160 120 174 180 168 S300 160 360 168 S440 174 480 166 V200 H0 Z" fill={`url(#${id}-wave)`} />
      {[172, 182, 192].map((y, k) => (
        <path key={k} d={`M${-10 + k * 14} ${y} C60 ${y - 6} 120 ${y + 5} 190 ${y - 1} S330 ${y - 6} 490 ${y}`}
          fill="none" stroke="#fff" strokeOpacity={0.75 - k * 0.18} strokeWidth="1.6" strokeLinecap="round" />
      ))}
    </>
  );
}

function Aero({ id }: { id: string }) {
  return (
    <>
      <Landscape id={id} fixed={false} />
      <path d="M28 150 C40 120 76 112 96 118 C88 142 60 158 28 150 Z" fill="#5fd300" stroke="#0c7a3a" strokeWidth="1.5" />
      <path d="M30 149 C52 136 72 126 94 119" fill="none" stroke="#0c7a3a" strokeWidth="1.2" />
      {BUBBLES.map(([x, y, r], k) => (
        <circle key={k} cx={x} cy={y} r={r} fill={`url(#${id}-bubble)`} stroke="#fff" strokeOpacity="0.7" />
      ))}
      <g fill="#fff" transform="translate(234 54)">
        <ellipse cx="0" cy="46" rx="11" ry="8" transform="rotate(-20 0 46)" />
        <ellipse cx="42" cy="38" rx="11" ry="8" transform="rotate(-20 42 38)" />
        <rect x="8" y="0" width="4" height="46" />
        <rect x="50" y="-8" width="4" height="46" />
        <path d="M8 0 L54 -8 V4 L8 12 Z" />
      </g>
      <path d="M320 60 l4 10 10 4 -10 4 -4 10 -4 -10 -10 -4 10 -4 Z" fill="#fff" />
    </>
  );
}

function Xp({ id }: { id: string }) {
  return (
    <>
      <Landscape id={id} fixed />
      <g transform="translate(150 34)">
        <rect x="3" y="4" width="184" height="124" rx="8" fill="#000" opacity="0.18" />
        <rect width="184" height="124" rx="8" fill="#ece9d8" stroke="#0a246a" strokeWidth="1.5" />
        <path d="M0 8 A8 8 0 0 1 8 0 H176 A8 8 0 0 1 184 8 V22 H0 Z" fill="#245edb" />
        <rect x="8" y="7" width="80" height="8" rx="2" fill="#fff" opacity="0.8" />
        <rect x="163" y="4" width="15" height="15" rx="3" fill="#e0512d" stroke="#fff" strokeWidth="1.2" />
        <path d="M167 8 l7 7 m0 -7 l-7 7" stroke="#fff" strokeWidth="1.8" strokeLinecap="round" />
        <rect x="10" y="30" width="164" height="58" rx="3" fill="#0d1a2e" />
        {SPECTRUM.map((h, k) => (
          <line key={k} x1={16 + k * 5.5} x2={16 + k * 5.5} y1="82" y2={82 - h * 1.6} stroke="#5cf08a"
            strokeWidth="3.4" strokeDasharray="2.4 1.2" />
        ))}
        <rect x="10" y="98" width="118" height="8" rx="4" fill="#c3c0b0" />
        <rect x="10" y="98" width="64" height="8" rx="4" fill="#39b54a" />
        <circle cx="156" cy="104" r="13" fill="#3a8b2b" stroke="#fff" strokeWidth="2" />
        <path d="M152 97 L163 104 L152 111 Z" fill="#fff" />
      </g>
    </>
  );
}

const FLOW = Array.from({ length: 23 }, (_, k) => k);
const SPARKS = [[86, 40], [402, 34], [438, 150], [60, 160], [300, 24]] as const;

function Y2k({ id }: { id: string }) {
  return (
    <>
      <defs>
        <linearGradient id={`${id}-resin`} x1="0" y1="0" x2="1" y2="1">
          <Stops list={[[0, "#eef9ff"], [0.5, "#d6eefc"], [1, "#f4e6ff"]]} />
        </linearGradient>
        <radialGradient id={`${id}-foil`} cx="0.4" cy="0.35" r="0.7">
          <Stops list={[[0, "#ffffff"], [0.5, "#c9d6e6"], [1, "#8fa6c4"]]} />
        </radialGradient>
        <linearGradient id={`${id}-disc`} x1="0" y1="0" x2="1" y2="1">
          <Stops list={[[0, "#b9f3ff"], [0.35, "#e8d4ff"], [0.65, "#fff3c4"], [1, "#9fe6ff"]]} />
        </linearGradient>
      </defs>
      <rect width="480" height="200" fill={`url(#${id}-resin)`} />
      {FLOW.map((k) => (
        <path key={k} d={`M-10 ${k * 9 + 2} C120 ${k * 9 - 18 + (k % 3) * 8} 260 ${k * 9 + 22} 490 ${k * 9 - 4}`}
          fill="none" stroke={k % 2 ? "#9fd8f5" : "#d3b8f5"} strokeOpacity="0.45" strokeWidth="1.2" />
      ))}
      <ellipse cx="240" cy="100" rx="170" ry="46" fill="none" stroke="#6cc5ef" strokeWidth="1.6" transform="rotate(-12 240 100)" />
      <circle cx="240" cy="100" r="70" fill={`url(#${id}-disc)`} stroke="#ffffff" strokeWidth="2" />
      {[58, 46, 34].map((r) => <circle key={r} cx="240" cy="100" r={r} fill="none" stroke="#ffffff" strokeOpacity="0.6" />)}
      <circle cx="240" cy="100" r="20" fill={`url(#${id}-foil)`} />
      <circle cx="240" cy="100" r="6" fill={`url(#${id}-resin)`} stroke="#8fa6c4" />
      <circle cx="398" cy="70" r="7" fill="#ff7ac3" stroke="#fff" strokeWidth="1.5" />
      {SPARKS.map(([x, y], k) => (
        <path key={k} d={`M${x} ${y - 7} L${x + 1.8} ${y - 1.8} L${x + 7} ${y} L${x + 1.8} ${y + 1.8} L${x} ${y + 7} L${x - 1.8} ${y + 1.8} L${x - 7} ${y} L${x - 1.8} ${y - 1.8} Z`}
          fill="#fff" stroke="#9fd8f5" strokeWidth="0.8" />
      ))}
    </>
  );
}

export function GlassArt({ id }: { id: string }) {
  return <ArtFrame kind="glass" id={id} draw={(uid) => (id === "aero" ? <Aero id={uid} /> : id === "y2k" ? <Y2k id={uid} /> : <Xp id={uid} />)} />;
}

export default GlassArt;
