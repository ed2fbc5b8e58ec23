// Editing the experience settings record from the settings page.
import { useCallback } from "react";
import { currentExperience, useExperience, type ExperienceSettings } from "../../common/storage";

export type Edit = (change: (draft: ExperienceSettings) => ExperienceSettings) => void;

/** [settings, edit]: edit builds the next record from the newest one and saves it. */
export function useExperienceEdit(): [ExperienceSettings, Edit] {
  const [settings, save] = useExperience();
  const edit = useCallback<Edit>((change) => void save(change(currentExperience())), [save]);
  return [settings, edit];
}
