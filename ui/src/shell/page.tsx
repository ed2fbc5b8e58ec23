// The page shell: every window loads this one page and the "surface"
// parameter of its address says which surface it shows.
import { StrictMode, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import { setStorageLayer } from "../common/storage/layer";
import { startChoices } from "./choices";
import { installRangeProgress, installSelectFocus } from "./formAids";
import { MiniGate } from "./miniGate";
import { anyUnsaved, isHeld, read, write } from "./storage";
import { startTheme } from "./theme";

export type SurfaceName = "toast" | "tray" | "mini" | "main";

export function surfaceOf(search: string): SurfaceName {
  const value = new URLSearchParams(search).get("surface");
  return value === "toast" || value === "tray" || value === "mini" ? value : "main";
}

export const PAGE_FAILED_TEXT = "Couldn’t open Plinkard.";

export function PageFailure({ reload = () => window.location.reload() }: { reload?: () => void }) {
  return (
    // No style sheet may have arrived, so the screen carries its own look.
    <main
      role="alert"
      style={{
        position: "fixed",
        inset: 0,
        display: "grid",
        placeContent: "center",
        justifyItems: "center",
        gap: 12,
        background: "#0e1015",
        color: "#edf0f5",
        fontFamily: "Inter, 'Segoe UI', sans-serif",
        fontSize: 14,
      }}
    >
      <p style={{ margin: 0 }}>{PAGE_FAILED_TEXT}</p>
      <button type="button" onClick={reload}>
        Retry
      </button>
    </main>
  );
}

/** Loads what the surface needs; resolves to the component to render. */
export async function loadSurface(surface: SurfaceName): Promise<ComponentType> {
  switch (surface) {
    case "toast":
      return (await import("../surfaces/DesktopToast")).DesktopToast;
    case "tray": {
      installRangeProgress();
      return (await import("../surfaces/TrayPanel")).TrayPanel;
    }
    case "mini":
      installSelectFocus();
      return MiniGate;
    default: {
      const { Workspace } = await import("../surfaces/Workspace");
      installSelectFocus();
      installRangeProgress();
      return Workspace;
    }
  }
}

export async function startPage(element: HTMLElement, search: string = window.location.search): Promise<void> {
  const root = createRoot(element);
  // Every store of the page reads and writes through this window's one layer.
  const layer = { read, held: isHeld, write, anyUnsaved };
  setStorageLayer(layer);
  startChoices();
  startTheme();
  let Surface: ComponentType;
  try {
    Surface = await loadSurface(surfaceOf(search));
  } catch (error) {
    console.error("Couldn’t open Plinkard.", error);
    Surface = PageFailure;
  }
  root.render(
    <StrictMode>
      <Surface />
    </StrictMode>,
  );
}
