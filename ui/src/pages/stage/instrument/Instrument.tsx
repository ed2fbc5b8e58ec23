// The large instrument: the panel with the room kit (the theme meter, the
// aquarium editor and the sky tools).
import { ThemeMeter } from "../../../common/meters";
import { Aquarium } from "./aquarium";
import { InstrumentPanel, type InstrumentPanelProps, type RoomKit } from "./InstrumentPanel";
import { SkyComposer, SkyControls } from "./sky";

const KIT: RoomKit = { ThemeMeter, Aquarium, SkyComposer, SkyControls };

export function Instrument(props: Omit<InstrumentPanelProps, "room">) {
  return <InstrumentPanel {...props} room={KIT} />;
}

/** The instrument a skin's scope holds: the compact form for modern and y2k, the large one otherwise. */
export function ScopeInstrument(props: Omit<InstrumentPanelProps, "room">) {
  return props.skin === "modern" || props.skin === "y2k" ? <InstrumentPanel {...props} /> : <Instrument {...props} />;
}
