// Theme meters: names and the stored choice per skin, the meter factory, the
// compact painter and the painters of the other skins.
export {
  DECK_CHANGE_EVENT, DECK_SHARED, METER_NAMES, METER_SAVED_HERE, defaultMeter, meterKeys, meterVariant, readMeter, storeMeter,
  useMeterChoice, validMeter, watchMeter, type MeterChoice,
} from "./choice";
export { AMBER_INK, BASE_INK, coverInk, meterInk, type Ink, type InkOptions } from "./ink";
export {
  LEVELS, METER_QUALITY, MeterEnvelope, PeakFollower, TRACE_POINTS, TraceProcessor, bitmapSize, drawLevels, isSilent, meterRate,
  sampleAt, stepLevels, type MeterQuality,
} from "./engine";
export { MeterState, holdTime, usesEnvelope, type AdvanceOptions, type MeterInput } from "./state";
export { meterFrame, peakOf, recordingContext, type Column, type MeterContext, type MeterTools } from "./tools";
export { paintCompact, type Painter } from "./compact";
export { CompactMeter, MAIN_RESTORED_EVENT, createMeter, meterLabel, type MeterExtras, type MeterProps } from "./meter";
export {
  CAT_LABELS, HEART_ROWS, catArms, catFace, catLoudness, catSays, focusPoint, heartPixel, isSmall, ledLit, needleAngle,
  noteGlyph, paintTheme, starFill, starGlyph, terminalGlyph, terminalGrid, type MeterPlay,
} from "./painters";
export {
  AmpDrivers, ConeTowers, ProbeState, coneTarget, coneValue, createAttachments, printWidths, showProbes, stepProbes, validPrintWidths, writePrint,
} from "./attachments";
export { ThemeMeter } from "./theme";
export { beatPhase, startsBeat, type BeatPhase } from "./play/beat";
export { createPlay, playTexts, type Play } from "./play";
