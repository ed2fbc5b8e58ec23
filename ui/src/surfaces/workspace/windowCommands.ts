// The shell's built-in window commands for the custom title bar. They act on
// the calling window, named by its label.
import { getBridge, type Bridge } from "../../shell/bridge";
import { errorText } from "../../common/controller/checks";

export type WindowCommand = "minimize" | "toggle_maximize" | "close" | "start_dragging";

export const WINDOW_COMMAND_FAILED = "The window did not respond. Try again.";

export async function windowCommand(command: WindowCommand, bridge: Bridge = getBridge()): Promise<void> {
  try {
    await bridge.invoke(`plugin:window|${command}`, { label: bridge.windowLabel() ?? "main" });
  } catch (error) {
    throw errorText(error, WINDOW_COMMAND_FAILED);
  }
}

/** Whether this window is maximised; false when the shell cannot say. */
export async function windowMaximized(bridge: Bridge = getBridge()): Promise<boolean> {
  try {
    return (await bridge.invoke("plugin:window|is_maximized", { label: bridge.windowLabel() ?? "main" })) === true;
  } catch {
    return false;
  }
}
