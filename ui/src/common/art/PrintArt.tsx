// Edition art of the print themes: the ascii card with its meter choir and
// cat, and the poster that stands for every other theme that reaches it.
import { ArtFrame } from "./frame";

export const METER_HEIGHTS = [6, 3, 6, 9, 4, 9, 16, 26, 12, 6, 2, 5, 11, 6, 17, 20, 11, 5, 3, 2, 4] as const;
const CAT = [" /\\_/\\ ", "( o.o )", " > ^ < ", "/ |_| \\"];
const SMALL_SPARKS = [[58, 40], [420, 36], [110, 96], [380, 112], [448, 176]] as const;

function Ascii({ id }: { id: string }) {
  return (
    <>
      <defs>
        <pattern id={`${id}-dots`} width="8" height="8" patternUnits="userSpaceOnUse">
          <circle cx="2" cy="2" r="0.9" fill="#ffb4d8" opacity="0.22" />
        </pattern>
      </defs>
      <rect width="480" height="200" fill="#120d18" />
      <rect width="480" height="200" fill={`url(#${id}-dots)`} />
      <g fill="none" stroke="#ffb4d8" strokeWidth="2.4" strokeLinecap="square">
        <path d="M14 34 V14 H34" /><path d="M446 14 H466 V34" /><path d="M14 166 V186 H34" /><path d="M446 186 H466 V166" />
      </g>
      {METER_HEIGHTS.map((h, k) => {
        const x = 30 + k * 20;
        const light = k % 5 === 2;
                return (
          <g key={k} fill={light ? "#ffe3f1" : "#ff6fae"}>
            <rect className="edition-meter" x={x} y={150 - h * 2} width="10" height={h * 2} rx="1.5"
              style={{ transformOrigin: `${x + 5}px 150px`, transformBox: "view-box" }} />
            <rect className="edition-meter" x={x} y="154" width="10" height={h * 1.1} rx="1.5" opacity="0.45"
              style={{ transformOrigin: `${x + 5}px 154px`, transformBox: "view-box" }} />
          </g>
        );
      })}
      <g fontFamily="ui-monospace, 'DejaVu Sans Mono', monospace" fontWeight="700" fontSize="15" fill="#fff1f8">
        {CAT.map((line, k) => (
          <text key={k} x="240" y={34 + k * 17} textAnchor="middle" xmlSpace="preserve">{line}</text>
        ))}
      </g>
      <text className="edition-heart" x="318" y="60" fontSize="26" fill="#ff4f9a"
        style={{ transformOrigin: "327px 52px", transformBox: "view-box" }}>♥</text>
      <text x="140" y="52" fontSize="20" fill="#ffb4d8">♫</text>
      <text x="364" y="90" fontSize="18" fill="#ffb4d8">♪</text>
      {SMALL_SPARKS.map(([x, y], k) => (
        <path key={k} d={`M${x} ${y - 4} V${y + 4} M${x - 4} ${y} H${x + 4}`} stroke="#fff1f8" strokeWidth="1.4" strokeLinecap="round" />
      ))}
    </>
  );
}

const SPARKS = [[40, 30], [446, 28], [70, 170], [410, 172], [150, 22], [330, 20], [24, 110], [458, 104]] as const;

function Poster({ id }: { id: string }) {
  return (
    <>
      <defs>
        <pattern id={`${id}-check`} width="40" height="40" patternUnits="userSpaceOnUse" patternTransform="rotate(-12)">
          <rect width="40" height="40" fill="#1a1430" />
          <rect width="20" height="20" fill="#2a2150" />
          <rect x="20" y="20" width="20" height="20" fill="#2a2150" />
        </pattern>
      </defs>
      <rect width="480" height="200" fill={`url(#${id}-check)`} />
      <path d="M-20 52 L500 22 V54 L-20 84 Z" fill="#3d7bff" opacity="0.85" />
      <path d="M-20 150 L500 120 V146 L-20 176 Z" fill="#5fd0ff" opacity="0.75" />
      <path d="M228 10 L196 98 H232 L206 192 L290 82 H250 L276 10 Z" fill="#ff5fa8" opacity="0.9" />
      {[1, -1].map((s) => (
        <g key={s} transform={`translate(240 100) scale(${s} 1)`}>
          <path d="M46 -10 C90 -60 150 -58 186 -36 C150 -30 128 -18 112 -2 C140 -8 162 -2 176 10 C140 12 112 18 90 30 C76 18 60 6 46 -10 Z"
            fill="#fff" stroke="#1a1430" strokeWidth="2.4" />
          <g transform="translate(150 28) rotate(24)">
            <rect x="-5" y="0" width="10" height="34" rx="3" fill="#1a1430" />
            <circle cx="0" cy="-4" r="11" fill="#c9c9d8" stroke="#1a1430" strokeWidth="2.4" />
          </g>
        </g>
      ))}
      <path d="M240 142 C204 116 188 88 206 70 C220 56 236 64 240 76 C244 64 260 56 274 70 C292 88 276 116 240 142 Z"
        fill="#ff3d7f" stroke="#1a1430" strokeWidth="3" />
      <path d="M246 72 L230 102 H242 L234 128 L256 94 H244 L252 72 Z" fill="#fff" />
      {SPARKS.map(([x, y], k) => (
        <path key={k} d={`M${x} ${y - 8} Q${x} ${y} ${x + 8} ${y} Q${x} ${y} ${x} ${y + 8} Q${x} ${y} ${x - 8} ${y} Q${x} ${y} ${x} ${y - 8} Z`}
          fill="#fff7a8" />
      ))}
    </>
  );
}

export function PrintArt({ id }: { id: string }) {
  return <ArtFrame kind="print" id={id} draw={(uid) => (id === "ascii" ? <Ascii id={uid} /> : <Poster id={uid} />)} />;
}

export default PrintArt;
