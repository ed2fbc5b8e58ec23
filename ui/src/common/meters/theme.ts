// The full theme meter: every skin's painter plus the skin attachments.
import { createAttachments } from "./attachments";
import { createMeter } from "./meter";
import { paintTheme } from "./painters";

export const ThemeMeter = createMeter(paintTheme, { attachFor: createAttachments });
