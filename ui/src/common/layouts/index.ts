// Player layouts: the record, the rooms and built-ins, geometry, the stored
// library and draft, the exchange file, undo history and the destination.
export * from "./record";
export * from "./rooms";
export * from "./builtins";
export * from "./geometry";
export * from "./history";
export * from "./library";
export * from "./exchange";
export * from "./preset";
export * from "./destination";
export * from "./store";
export * from "./fonts";
