// The custom title bar of the undecorated main window: dragging the bar
// moves the window, double-clicking it maximises, and three window tools.
import { useEffect, useState, type MouseEvent, type ReactNode } from "react";
import { Copy, GripVertical, Minus, Square, X } from "lucide-react";
import { windowCommand, windowMaximized, type WindowCommand } from "./windowCommands";
import type { Bridge } from "../../shell/bridge";

const INTERACTIVE = "button, a, input, select, textarea, [role='button'], [tabindex]:not([tabindex='-1'])";

export interface TitleBarProps {
  bridge: Bridge;
  title: string;
  live: boolean;
  /** Window tools are hidden while something covers the workspace. */
  toolsHidden: boolean;
  report(text: string): void;
  children?: ReactNode;
}

export function TitleBar({ bridge, title, live, toolsHidden, report, children }: TitleBarProps) {
  const run = (command: WindowCommand) => {
    windowCommand(command, bridge).catch((text: string) => report(text));
  };
  const tools = live && !toolsHidden;
  // The maximise button shows the restore glyph while the window is maximised.
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    if (!live) return undefined;
    let gone = false;
    const check = () => void windowMaximized(bridge).then((m) => { if (!gone) setMaximized(m); });
    check();
    window.addEventListener("resize", check);
    return () => {
      gone = true;
      window.removeEventListener("resize", check);
    };
  }, [bridge, live]);
  // The press itself decides: once the shell's move has the pointer, a
  // double-click may never reach the page.
  const onMouseDown = (e: MouseEvent<HTMLElement>) => {
    if (!tools || e.button !== 0 || (e.target as Element).closest(INTERACTIVE)) return;
    e.preventDefault();
    run(e.detail === 2 ? "toggle_maximize" : "start_dragging");
  };
  return (
    <header className="topbar" onMouseDown={onMouseDown}>
      {tools && (
        <span className="topbar-grip" data-drag-region="" aria-hidden="true"><GripVertical size={16} /></span>
      )}
      <span className="topbar-title">{title}</span>
      <span className="topbar-badge">{live ? "LIVE CONTROLLER" : "DEMO MODE"}</span>
      {children}
      {tools && (
        <div className="window-tools">
          <button type="button" aria-label="Minimize window" title="Minimize" onClick={() => run("minimize")}>
            <Minus size={15} aria-hidden="true" />
          </button>
          <button type="button" aria-label="Maximize or restore window" title="Maximize or restore"
            onClick={() => run("toggle_maximize")}>
            {maximized ? <Copy size={13} aria-hidden="true" /> : <Square size={13} aria-hidden="true" />}
          </button>
          <button type="button" className="window-close" aria-label="Close window" title="Close" onClick={() => run("close")}>
            <X size={15} aria-hidden="true" />
          </button>
        </div>
      )}
    </header>
  );
}
