// The floor of the desktop benchmark: one bare canvas cleared and filled on
// every animation frame at up to 30 frames per second.
const canvas = document.querySelector("canvas")!;
canvas.width = 520;
canvas.height = 360;
const ctx = canvas.getContext("2d")!;
let due = 0;
function tick(now: number) {
  requestAnimationFrame(tick);
  if (document.visibilityState === "hidden" || now < due) return;
  due = now + 1000 / 30 - 1;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.fillStyle = "#051523";
  ctx.fillRect(0, 0, 520, 360);
  ctx.fillStyle = "#65ff9a";
  for (let k = 0; k < 36; k += 1) ctx.fillRect(k * 14, 360 - ((now / 7 + k * 23) % 300), 12, 300);
}
requestAnimationFrame(tick);
