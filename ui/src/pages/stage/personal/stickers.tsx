// The four sticker emblems drawn beside the sticker characters: a boombox,
// and a star, a flower and headphones with faces.
import { PINS } from "../../../common/profile/records";

const Face = ({ x, y }: { x: number; y: number }) => (
  <g className="sticker-face" fill="#2a1830">
    <circle cx={x - 4} cy={y - 1} r="1.6" />
    <circle cx={x + 4} cy={y - 1} r="1.6" />
    <path d={`M${x - 3.5} ${y + 3}q3.5 3 7 0`} fill="none" stroke="#2a1830" strokeWidth="1.4" strokeLinecap="round" />
    <circle cx={x - 7} cy={y + 3} r="1.6" fill="#ff7fb6" opacity="0.7" />
    <circle cx={x + 7} cy={y + 3} r="1.6" fill="#ff7fb6" opacity="0.7" />
  </g>
);

function Boombox() {
  return (
    <g>
      <path d="M12 12h16M20 12V8" stroke="#2a1830" strokeWidth="2" strokeLinecap="round" fill="none" />
      <rect x="4" y="12" width="32" height="20" rx="3" fill="#ff8ccc" stroke="#2a1830" strokeWidth="1.6" />
      <circle cx="12" cy="23" r="5.5" fill="#fff6fb" stroke="#2a1830" strokeWidth="1.4" />
      <circle cx="28" cy="23" r="5.5" fill="#fff6fb" stroke="#2a1830" strokeWidth="1.4" />
      <circle cx="12" cy="23" r="2" fill="#2a1830" />
      <circle cx="28" cy="23" r="2" fill="#2a1830" />
      <rect x="17" y="15" width="6" height="4" rx="1" fill="#7fd8ff" stroke="#2a1830" strokeWidth="1" />
    </g>
  );
}

function Star() {
  return (
    <g>
      <path d="M20 3l4.9 10.4 11.3 1.4-8.3 7.8 2.2 11.2L20 28.3 9.9 33.8l2.2-11.2-8.3-7.8 11.3-1.4z"
        fill="#ffd84d" stroke="#2a1830" strokeWidth="1.6" strokeLinejoin="round" />
      <Face x={20} y={19} />
    </g>
  );
}

function Flower() {
  return (
    <g>
      {[0, 72, 144, 216, 288].map((a) => (
        <ellipse key={a} cx="20" cy="9" rx="6" ry="8" fill="#b9a6ff" stroke="#2a1830" strokeWidth="1.4"
          transform={`rotate(${a} 20 20)`} />
      ))}
      <circle cx="20" cy="20" r="8.5" fill="#fff3a6" stroke="#2a1830" strokeWidth="1.4" />
      <Face x={20} y={20} />
    </g>
  );
}

function Headphones() {
  return (
    <g>
      <path d="M7 24v-5a13 13 0 0 1 26 0v5" fill="none" stroke="#2a1830" strokeWidth="3" strokeLinecap="round" />
      <rect x="3" y="21" width="8" height="12" rx="3" fill="#7fe3c4" stroke="#2a1830" strokeWidth="1.4" />
      <rect x="29" y="21" width="8" height="12" rx="3" fill="#7fe3c4" stroke="#2a1830" strokeWidth="1.4" />
      <circle cx="20" cy="24" r="8" fill="#ffe1ef" stroke="#2a1830" strokeWidth="1.4" />
      <Face x={20} y={24} />
    </g>
  );
}

const DRAWINGS = [Boombox, Star, Flower, Headphones] as const;

/** Sticker `index` (into PINS): its emblem and its character. */
export function Sticker({ index, className }: { index: number; className?: string }) {
  const Drawing = DRAWINGS[index] ?? DRAWINGS[0];
  return (
    <span className={`sticker${className ? ` ${className}` : ""}`} data-sticker={index}>
      <svg viewBox="0 0 40 40" aria-hidden="true" focusable="false"><Drawing /></svg>
      <span className="sticker-glyph" aria-hidden="true">{PINS[index] ?? PINS[0]}</span>
    </span>
  );
}

/** The emblem alone, standing in for a missing profile picture. */
export function Emblem({ index }: { index: number }) {
  const Drawing = DRAWINGS[index] ?? DRAWINGS[0];
  return <svg className="profile-emblem" viewBox="0 0 40 40" aria-hidden="true" focusable="false"><Drawing /></svg>;
}
