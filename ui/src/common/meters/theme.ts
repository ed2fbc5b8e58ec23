// The full theme meter: every skin's painter plus the skin attachments.
import { createAttachments } from "./attachments";
import { createMeter } from "./meter";
import { paintTheme } from "./painters";
import { createPlay, playTexts } from "./play";

export const ThemeMeter = createMeter(paintTheme, { attachFor: createAttachments, playFor: createPlay, play: playTexts });
