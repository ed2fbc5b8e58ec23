// The guide's line drawings: one per topic, 160 by 124, stroked in the current
// colour with three guide fills (spot, wash, paper) and an arrow-head marker
// on the strokes that point.
import { useId, type ReactNode } from "react";
import { range } from "../../../common/art/range";
import type { Figure } from "./topics";

const SPOT = "var(--guide-spot)";
const WASH = "var(--guide-wash)";
const PAPER = "var(--guide-paper)";

type Draw = (arrow: string) => ReactNode;

const DRAWINGS: Record<Figure, Draw> = {
  layout: (a) => <>
    <rect x="14" y="16" width="132" height="92" rx="6" fill={PAPER} />
    <rect x="24" y="28" width="50" height="50" rx="3" fill={WASH} />
    <path d="M86 34h44M86 44h30M86 70h44" />
    <path d="M86 58c8-10 14 10 22 0s14 10 22 0" stroke={SPOT} />
    <path d="M52 96h46" markerEnd={a} />
  </>,
  palette: () => <>
    <path d="M80 18c-36 0-62 22-62 48 0 18 14 24 26 20 9-3 15 2 15 10 0 8 8 12 20 12 34 0 63-20 63-46S116 18 80 18z" fill={PAPER} />
    <circle cx="50" cy="50" r="8" fill={SPOT} /><circle cx="78" cy="38" r="8" fill={WASH} />
    <circle cx="108" cy="46" r="8" /><circle cx="116" cy="74" r="8" fill={SPOT} />
  </>,
  choir: (a) => <>
    {[28, 80, 132].map((x, i) => (
      <g key={x}><path d={`M${x - 18} 92v-26q0-18 18-18t18 18v26z`} fill={i === 1 ? WASH : PAPER} />
        <path d={`M${x - 14} 52l4-12 8 8M${x + 14} 52l-4-12-8 8`} /><path d={`M${x - 6} 70h12`} /></g>
    ))}
    <path d="M80 24v-10" stroke={SPOT} /><path d="M66 112h28" markerEnd={a} />
  </>,
  boat: (a) => <>
    <path d="M10 96q17-8 35 0t35 0 35 0 35 0" stroke={SPOT} />
    <path d="M40 80h80l-12 14H52z" fill={PAPER} /><path d="M80 80V24l30 44H80M80 30l-24 38h24" fill={WASH} />
    <path d="M20 112h36" markerEnd={a} />
  </>,
  towers: (a) => <>
    <path d="M16 104h128" />
    {[[22, 56], [44, 36], [66, 70], [88, 24], [110, 60], [128, 44]].map(([x, y], i) => (
      <rect key={x} x={x} y={y} width="14" height={104 - y} fill={i === 3 ? SPOT : i % 2 ? WASH : PAPER} />
    ))}
    <path d="M30 16q50-10 84 0" markerEnd={a} />
  </>,
  strip: (a) => <>
    <rect x="10" y="30" width="140" height="60" rx="3" fill={PAPER} />
    {range(9).map((c) => range(3).map((r) => ((c * 7 + r * 3) % 4 === 0
      ? <rect key={`${c}-${r}`} x={18 + c * 15} y={40 + r * 15} width="8" height="8" fill={SPOT} stroke="none" />
      : <path key={`${c}-${r}`} d={`M${19 + c * 15} ${44 + r * 15}h6`} />)))}
    <path d="M104 24v72" stroke={SPOT} /><path d="M70 108h50" markerEnd={a} />
  </>,
  patch: (a) => <>
    {[24, 52, 80, 108].map((y, i) => <circle key={y} cx="26" cy={y} r="7" fill={i === 3 ? SPOT : PAPER} />)}
    {[34, 64, 94].map((y) => <circle key={y} cx="134" cy={y} r="7" fill={WASH} />)}
    <path d="M33 24C80 24 80 64 127 64" stroke={SPOT} /><path d="M33 108C80 108 80 34 120 34" markerEnd={a} />
  </>,
  scan: (a) => <>
    <rect x="14" y="18" width="132" height="72" rx="4" fill={PAPER} />
    {range(6).map((i) => <path key={i} d={`M22 ${30 + i * 10}q28 ${-8 + (i % 3) * 6} 56 0t60 0`} strokeOpacity={0.35 + i * 0.1} />)}
    <path d="M80 14v80" stroke={SPOT} /><path d="M30 108h100" /><circle cx="92" cy="108" r="6" fill={WASH} markerEnd={a} />
  </>,
  plate: (a) => <>
    <rect x="22" y="30" width="116" height="56" rx="6" fill={PAPER} />
    {range(12).map((i) => <path key={i} d={`M${32 + i * 8.5} 80v${-8 - ((i * 5) % 7) * 5}`} stroke={i === 5 ? SPOT : undefined} />)}
    <path d="M50 104q30 14 60 0" markerEnd={a} /><circle cx="80" cy="18" r="6" fill={WASH} />
  </>,
  camera: (a) => <>
    <rect x="16" y="22" width="128" height="72" rx="4" fill={PAPER} />
    <rect x="56" y="36" width="48" height="44" fill={WASH} /><path d="M16 58h20M124 58h20M80 22v10M80 84v10" />
    <path d="M96 108H60" stroke={SPOT} markerEnd={a} />
  </>,
  frames: () => <>
    {[0, 1, 2].map((i) => (
      <rect key={i} x={16 + i * 46} y={28 + (i % 2) * 8} width="38" height="52" fill={i === 1 ? SPOT : i ? WASH : PAPER} />
    ))}
    <path d="M14 100h132M30 92v16M76 92v16M122 92v16" />
  </>,
  reels: (a) => <>
    <rect x="12" y="24" width="136" height="76" rx="8" fill={PAPER} />
    <circle cx="52" cy="60" r="22" fill={WASH} /><circle cx="108" cy="60" r="22" fill={WASH} />
    <circle cx="52" cy="60" r="6" /><circle cx="108" cy="60" r="6" />
    <path d="M30 32a30 30 0 0 1 44 0" stroke={SPOT} markerEnd={a} />
  </>,
  marks: () => <>
    <path d="M14 76h132" /><rect x="40" y="30" width="80" height="26" rx="4" fill={PAPER} />
    <path d="M52 38v10M60 38v10M70 38l6 10M84 38v10" />
    {[36, 78, 118].map((x, i) => <path key={x} d={`M${x} 66l6 10 6-10z`} fill={i === 1 ? SPOT : WASH} />)}
  </>,
  memory: () => <>
    <rect x="16" y="20" width="128" height="84" rx="8" fill={PAPER} />
    {range(4).map((i) => <rect key={i} x={26 + i * 29} y="64" width="22" height="26" rx="4" fill={i === 1 ? SPOT : WASH} />)}
    <path d="M30 40h70M30 50h40" />
  </>,
  speaker: () => <>
    <rect x="44" y="10" width="72" height="104" rx="6" fill={PAPER} />
    <circle cx="80" cy="32" r="10" fill={WASH} /><circle cx="80" cy="76" r="26" fill={WASH} /><circle cx="80" cy="76" r="9" fill={SPOT} />
  </>,
  water: (a) => <>
    <path d="M8 52q18-12 36 0t36 0 36 0 36 0" stroke={SPOT} />
    <path d="M8 52v60h144V52" fill={WASH} stroke="none" />
    <path d="M56 86c10-10 26-10 34 0-8 10-24 10-34 0zM90 86l10-7v14z" fill={PAPER} />
    <path d="M80 18v28" markerEnd={a} />
  </>,
  fish: (a) => <>
    <path d="M40 64c18-22 50-22 68 0-18 22-50 22-68 0zM108 64l20-14v28z" fill={PAPER} />
    <circle cx="56" cy="60" r="3" fill={SPOT} /><circle cx="28" cy="30" r="4" fill={WASH} /><circle cx="40" cy="22" r="3" fill={WASH} />
    <path d="M132 24l-16 16" markerEnd={a} />
  </>,
  sun: (a) => <>
    <circle cx="60" cy="54" r="20" fill={SPOT} />
    {range(8).map((i) => { const r = (i * Math.PI) / 4; return <path key={i} d={`M${60 + 28 * Math.cos(r)} ${54 + 28 * Math.sin(r)}l${6 * Math.cos(r)} ${6 * Math.sin(r)}`} />; })}
    <path d="M96 78h40a12 12 0 0 0-8-22 16 16 0 0 0-30 4 10 10 0 0 0-2 18z" fill={PAPER} />
    <path d="M104 92l-4 10M116 92l-4 10M128 92l-4 10" stroke={SPOT} /><path d="M20 104h40" markerEnd={a} />
  </>,
  disc: (a) => <>
    <circle cx="80" cy="62" r="46" fill={PAPER} /><circle cx="80" cy="62" r="28" fill={WASH} /><circle cx="80" cy="62" r="8" fill={SPOT} />
    <path d="M40 24a56 56 0 0 1 64-8" markerEnd={a} />
  </>,
  vinyl: (a) => <>
    <circle cx="70" cy="62" r="48" fill={PAPER} />
    {[38, 30, 22].map((r) => <circle key={r} cx="70" cy="62" r={r} strokeOpacity="0.5" />)}
    <circle cx="70" cy="62" r="12" fill={SPOT} />
    <path d="M128 112a64 64 0 0 0 10-60" markerEnd={a} />
  </>,
  arm: (a) => <>
    <circle cx="66" cy="62" r="48" fill="#24372f" />
    <circle cx="66" cy="62" r="34" stroke="#a2f2dc" strokeDasharray="4 5" />
    <circle cx="66" cy="62" r="12" fill={SPOT} />
    <circle cx="136" cy="22" r="8" fill={PAPER} /><path d="M136 22l-10 60-24 10" /><rect x="92" y="86" width="14" height="10" fill={WASH} />
    <path d="M150 60l-10 20" markerEnd={a} />
  </>,
  lens: () => <>
    <rect x="14" y="34" width="62" height="56" rx="6" fill={WASH} /><rect x="84" y="34" width="62" height="56" rx="6" fill={SPOT} />
    <path d="M26 62h38M96 62h38M26 74h24M96 74h24" />
  </>,
  profile: () => <>
    <rect x="14" y="16" width="132" height="92" rx="4" fill={PAPER} />
    <rect x="24" y="26" width="40" height="46" fill={WASH} /><circle cx="44" cy="42" r="9" /><path d="M30 68q14-14 28 0" />
    <path d="M74 32h60M74 44h44M24 86h110M24 96h70" /><path d="M120 56l4 8 8 1-6 6 2 8-8-4-8 4 2-8-6-6 8-1z" fill={SPOT} />
  </>,
  mixtape: () => <>
    <rect x="14" y="22" width="132" height="80" rx="6" fill={PAPER} />
    <rect x="28" y="32" width="104" height="22" rx="2" fill={WASH} /><path d="M36 43h60" />
    <circle cx="52" cy="76" r="12" /><circle cx="108" cy="76" r="12" /><path d="M64 76h32" stroke={SPOT} />
  </>,
  pixels: () => <>
    {range(5).map((r) => range(10).map((c) => (
      <rect key={`${r}-${c}`} x={21 + c * 12} y={32 + r * 12} width="9" height="9"
        fill={(c + r) % 5 === 0 ? SPOT : (c * r) % 3 === 1 ? WASH : PAPER} strokeWidth="1" />
    )))}
  </>,
  paint: (a) => <>
    <rect x="14" y="16" width="104" height="92" fill={PAPER} />
    <path d="M28 90c14-30 28-30 40-8s22 4 34-20" stroke={SPOT} />
    <path d="M128 24l18 18-40 40-22 4 4-22z" fill={WASH} /><path d="M128 104h20" markerEnd={a} />
  </>,
  windows: (a) => <>
    <rect x="14" y="18" width="86" height="62" rx="4" fill={PAPER} /><path d="M14 30h86" />
    <rect x="58" y="46" width="88" height="62" rx="4" fill={WASH} /><path d="M58 58h88" />
    <path d="M138 100l10 10" stroke={SPOT} markerEnd={a} />
  </>,
  garden: () => <>
    <path d="M10 100q35-20 70-10t70-8v34H10z" fill={WASH} />
    {range(10).map((i) => <path key={i} d={`M${20 + i * 13} 92v${-14 - ((i * 7) % 5) * 9}`} stroke={i % 3 ? undefined : SPOT} />)}
    <circle cx="130" cy="26" r="10" fill={PAPER} />
  </>,
  shelf: () => <>
    <path d="M10 40h140M10 84h140" />
    {range(7).map((i) => <rect key={i} x={18 + i * 18} y={46} width="12" height="38" fill={i === 3 ? SPOT : i % 2 ? WASH : PAPER} />)}
    <path d="M22 16h116M22 22h116M22 28h116" strokeOpacity="0.6" />
  </>,
  planet: (a) => <>
    <circle cx="76" cy="62" r="30" fill={PAPER} />
    <ellipse cx="76" cy="62" rx="54" ry="14" transform="rotate(-16 76 62)" stroke={SPOT} />
    <path d="M56 52q20 8 40-2" /><circle cx="130" cy="46" r="4" fill={SPOT} />
    <path d="M24 104q20 10 40 0" markerEnd={a} />
  </>,
  orbit: (a) => <>
    <circle cx="80" cy="62" r="12" fill={SPOT} />
    <ellipse cx="80" cy="62" rx="60" ry="30" fill={WASH} fillOpacity="0.4" /><circle cx="138" cy="56" r="6" fill={PAPER} />
    <path d="M18 20l24 14" markerEnd={a} />
  </>,
  stars: (a) => <>
    {[[24, 84], [52, 42], [86, 60], [118, 28], [136, 78]].map(([x, y], i) => (
      <circle key={x} cx={x} cy={y} r={i === 2 ? 7 : 4} fill={i === 2 ? SPOT : PAPER} />
    ))}
    <path d="M24 84L52 42 86 60 118 28M86 60l50 18" strokeDasharray="3 4" />
    <path d="M70 108l14-14" markerEnd={a} />
  </>,
};

export function GuideFigure({ figure }: { figure: Figure }) {
  const id = `guide-arrow-${useId().replace(/:/g, "")}`;
  return (
    <svg className="guide-figure" data-figure={figure} viewBox="0 0 160 124" fill="none" stroke="currentColor" strokeWidth="2.1"
      strokeLinecap="round" strokeLinejoin="round" aria-hidden="true" focusable="false">
      <defs>
        <marker id={id} viewBox="0 0 10 10" refX="8" refY="5" markerWidth="3.5" markerHeight="3.5" orient="auto-start-reverse">
          <path d="M0 0L10 5L0 10z" fill={SPOT} stroke="none" />
        </marker>
      </defs>
      {DRAWINGS[figure](`url(#${id})`)}
    </svg>
  );
}
