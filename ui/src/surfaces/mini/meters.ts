// Theme meters as the mini player needs them: their names per skin and the
// per-skin choice, from the shared meter framework.
export {
  DECK_CHANGE_EVENT,
  METER_NAMES,
  METER_SAVED_HERE,
  defaultMeter,
  readMeter,
  storeMeter,
  useMeterChoice,
  validMeter,
} from "../../common/meters/choice";
