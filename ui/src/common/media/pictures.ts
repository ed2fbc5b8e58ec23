// Root paths of the pictures the interface ships (drawn by the build).
export const EMPTY_ARTWORK = "/artwork/empty.svg";
export const MASCOT_PICTURE = "/brand/mibbin.png";
