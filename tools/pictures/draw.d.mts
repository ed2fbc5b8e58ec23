export function drawPictures(): Record<string, Uint8Array>;
