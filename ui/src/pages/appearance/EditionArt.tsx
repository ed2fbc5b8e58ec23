// A small picture that stands for a theme on the sleeve and the board: a
// stand-in drawn in the theme's own colours until the themes' edition art lands.
import { SKIN_COLOURS, type ThemeId } from "../../common/theme";

const BARS = [6, 3, 6, 9, 4, 9, 16, 26, 12, 6, 2, 5, 11, 6, 17, 20, 11, 5, 3, 2, 4];

function colours(theme: ThemeId) {
  if (theme === "modern") return { bg: "#191a2b", a: "#b7bcff", b: "#f3f4fa", line: "#3a3d5c" };
  const c = SKIN_COLOURS[theme];
  return { bg: c.bg, a: c.accent, b: c.second ?? c.muted, line: c.line };
}

export function EditionArt({ theme }: { theme: ThemeId }) {
  const c = colours(theme);
  const id = `ap-art-${theme}`;
  return (
    <svg className="ap-art" data-art={theme} viewBox="0 0 480 200" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
      <defs>
        <linearGradient id={id} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor={c.bg} />
          <stop offset="1" stopColor={c.line} />
        </linearGradient>
      </defs>
      <rect width="480" height="200" fill={`url(#${id})`} />
      <circle cx="372" cy="78" r="52" fill={c.a} opacity="0.85" />
      <circle cx="372" cy="78" r="20" fill={c.bg} opacity="0.7" />
      {BARS.map((h, i) => (
        <rect key={i} x={40 + i * 12} y={150 - h * 3} width="7" height={h * 3} rx="2"
          fill={i % 5 === 2 ? c.b : c.a} opacity={0.55 + (i % 3) * 0.15} />
      ))}
      <path d="M0 170 C80 150 160 190 240 170 S400 150 480 172 V200 H0 Z" fill={c.b} opacity="0.35" />
    </svg>
  );
}
