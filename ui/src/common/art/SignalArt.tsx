// Edition art of the retro theme: a walnut case with two back-lit VU meters.
import { ArtFrame, Stops } from "./frame";

const GRAIN = Array.from({ length: 52 }, (_, k) => k);
const TICKS = Array.from({ length: 31 }, (_, k) => k);
const METERS = [{ x: 128, needle: -18 }, { x: 352, needle: 9 }] as const;
const SCREWS = [[18, 18], [462, 18], [18, 182], [462, 182]] as const;

function Meter({ id, x, needle }: { id: string; x: number; needle: number }) {
  const cx = x;
  const cy = 150;
  return (
    <g>
      <rect x={x - 96} y="30" width="192" height="120" rx="10" fill="#1a0e07" />
      <rect x={x - 90} y="36" width="180" height="108" rx="7" fill={`url(#${id}-face)`} stroke="#3a2414" strokeWidth="2" />
      {TICKS.map((k) => {
        const a = ((-50 + (100 * k) / 30) * Math.PI) / 180;
        const r1 = 86;
        const r2 = k % 5 === 0 ? 74 : 79;
        return (
          <line key={k} x1={cx + r1 * Math.sin(a)} y1={cy - r1 * Math.cos(a)} x2={cx + r2 * Math.sin(a)} y2={cy - r2 * Math.cos(a)}
            stroke={k >= 24 ? "#d0261c" : "#2b1a0e"} strokeWidth={k % 5 === 0 ? 2 : 1.2} />
        );
      })}
      <path d={`M${cx - 66} ${cy - 55} A86 86 0 0 1 ${cx + 66} ${cy - 55}`} fill="none" stroke="#2b1a0e" strokeOpacity="0.35" />
      <text x={cx} y={cy - 26} textAnchor="middle" fontFamily="Georgia, serif" fontSize="15" fontWeight="700" fill="#2b1a0e">VU</text>
      <line x1={cx} y1={cy - 4} x2={cx + 82 * Math.sin((needle * Math.PI) / 180)} y2={cy - 4 - 82 * Math.cos((needle * Math.PI) / 180)}
        stroke="#1b0f08" strokeWidth="2" strokeLinecap="round" />
      <rect x={x - 90} y="130" width="180" height="14" fill="#2b1a0e" opacity="0.75" />
      <circle cx={cx} cy={cy - 4} r="6" fill="#2b1a0e" />
      <rect x={x - 18} y="162" width="36" height="9" rx="4.5" fill={`url(#${id}-lamp)`} />
    </g>
  );
}

function Walnut({ id }: { id: string }) {
  return (
    <>
      <defs>
        <linearGradient id={`${id}-wood`} x1="0" y1="0" x2="1" y2="0.3">
          <Stops list={[[0, "#5a321b"], [0.5, "#7a4726"], [1, "#4a2914"]]} />
        </linearGradient>
        <radialGradient id={`${id}-face`} cx="0.5" cy="0.75" r="0.8">
          <Stops list={[[0, "#fff4c9"], [0.6, "#ffd98a"], [1, "#d99a45"]]} />
        </radialGradient>
        <radialGradient id={`${id}-lamp`} cx="0.5" cy="0.5" r="0.6">
          <Stops list={[[0, "#fff1b0"], [1, "#ff9d2a"]]} />
        </radialGradient>
      </defs>
      <rect width="480" height="200" fill={`url(#${id}-wood)`} />
      {GRAIN.map((k) => {
        const y = 2 + k * 3.85;
        return (
          <path key={k} d={`M0 ${y} C120 ${y + ((k * 7) % 5) - 2} 260 ${y - ((k * 3) % 4) + 1} 480 ${y + ((k * 5) % 3) - 1}`}
            fill="none" stroke={k % 3 ? "#3a1e0d" : "#9a5e34"} strokeOpacity={0.22 + (k % 4) * 0.06} strokeWidth={k % 7 === 0 ? 1.6 : 0.8} />
        );
      })}
      {METERS.map((m) => <Meter key={m.x} id={id} x={m.x} needle={m.needle} />)}
      {SCREWS.map(([x, y], k) => (
        <g key={k}>
          <circle cx={x} cy={y} r="6" fill="#c9b79a" stroke="#2b1a0e" />
          <line x1={x - 4} y1={y - 2} x2={x + 4} y2={y + 2} stroke="#2b1a0e" strokeWidth="1.4" />
        </g>
      ))}
    </>
  );
}

export function SignalArt({ id }: { id: string }) {
  return <ArtFrame kind="signal" id={id} draw={(uid) => <Walnut id={uid} />} />;
}

export default SignalArt;
