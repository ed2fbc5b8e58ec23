// The capture record of the controller state ({enabled, status, active,
// capturing}); anything else reads as capture off with no status.
import type { ControllerState } from "./types";

export interface Capture { enabled: boolean; status: string; active: boolean; capturing: boolean }

export function readCapture(state: Pick<ControllerState, "capture">): Capture {
  const c = state.capture;
  if (typeof c !== "object" || c === null) return { enabled: false, status: "", active: false, capturing: false };
  const r = c as Record<string, unknown>;
  return {
    enabled: r.enabled === true,
    status: typeof r.status === "string" ? r.status : "",
    active: r.active === true,
    capturing: r.capturing === true,
  };
}
