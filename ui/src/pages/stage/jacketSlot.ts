// The jacket chooser as the listening scene hands it to its stages, so a
// stage module can draw a skin's jacket without importing the chooser
// (which would tie the lazily loaded stage back to the registry).
import { createContext, type ComponentType } from "react";
import type { JacketProps } from "./registry";

export const JacketSlot = createContext<ComponentType<JacketProps> | null>(null);
