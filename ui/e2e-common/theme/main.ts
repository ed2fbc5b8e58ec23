// A page that runs the common theme store, the experience settings and the
// motion attribute, with a handle for the browser test to drive them.
import { saveExperience, currentExperience, DEFAULT_EXPERIENCE } from "../../src/common/storage";
import { syncMotionAttribute } from "../../src/common/motion";
import { startTheme } from "../../src/common/theme";

const store = startTheme();
syncMotionAttribute();

export const handle = {
  selectTheme: (id: string) => store.selectTheme(id),
  saveFinish: (theme: string, value: unknown) => store.saveFinish(theme as never, value),
  setMotion(enabled: boolean) {
    return saveExperience({ ...DEFAULT_EXPERIENCE, motion: { ...DEFAULT_EXPERIENCE.motion, enabled } });
  },
  motionEnabled: () => currentExperience().motion.enabled,
  clear: () => localStorage.clear(),
};

(window as unknown as { plk: typeof handle }).plk = handle;
document.documentElement.setAttribute("data-ready", "true");
