// What every edition drawing shares: the 480 x 200 frame that fills its slot,
// ids unique to this copy (two copies on one page keep their gradients
// apart), and gradient stops written as a list.
import { useId, type ReactNode } from "react";

export type Stop = readonly [offset: number, color: string, opacity?: number];

export function Stops({ list }: { list: readonly Stop[] }) {
  return list.map(([offset, color, opacity]) => <stop key={offset} offset={offset} stopColor={color} stopOpacity={opacity} />);
}

/** The drawing's frame; `draw` gets the id prefix of this copy. */
export function ArtFrame({ kind, id, draw }: { kind: "glass" | "signal" | "print"; id: string; draw: (uid: string) => ReactNode }) {
  const uid = `${kind}${useId().replace(/[^a-zA-Z0-9]/g, "")}`;
  return (
    <svg className={`edition-art edition-${kind}`} data-art={id} viewBox="0 0 480 200" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
      {draw(uid)}
    </svg>
  );
}
