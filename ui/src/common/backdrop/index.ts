// The reactive backdrop ("player lighting") behind the home, full-screen and mini players.
export { ReactiveBackdrop, useThemeAccent, type ReactiveBackdropProps } from "./ReactiveBackdrop";
export { LightEngine, backdropActive, backdropColours, backdropStyle, lightingFor, waterLook, type Atmosphere, type BackdropSurface } from "./lighting";
