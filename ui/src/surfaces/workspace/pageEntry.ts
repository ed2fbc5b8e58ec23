// The page-entry animation played when the shell opens the window from the
// mini player: a short zoom toward the workspace, by theme.
import { motionAllowed } from "../../common/motion/allowed";
import { currentExperience } from "../../common/storage/experience";

export function pageEntryFrames(skin: string | null, style: string): { frames: Keyframe[]; easing: string } {
  const springy = skin === "retro" || skin === "risograph";
  const from = style === "fade" ? "none"
    : springy ? "translateY(-20px) scaleY(0.94)"
      : skin === "anime" || skin === "cyberpunk" ? "translateX(22px) skewX(-1deg)"
        : "translate(1%, 2%) scale(0.91)";
  return {
    frames: [{ opacity: 0.36, transform: from, transformOrigin: "80% 70%" }, { opacity: 1, transform: "none", transformOrigin: "80% 70%" }],
    easing: springy ? "cubic-bezier(.24,.88,.38,1.06)" : "cubic-bezier(.16,.84,.21,1)",
  };
}

export function playPageEntry(element: Element | null): void {
  if (!element || typeof (element as HTMLElement).animate !== "function" || !motionAllowed()) return;
  const motion = currentExperience().motion;
  const { frames, easing } = pageEntryFrames(document.documentElement.getAttribute("data-skin"), motion.style ?? "slide");
  (element as HTMLElement).animate(frames, { duration: Math.min(450, Math.max(200, motion.duration)), easing });
}
