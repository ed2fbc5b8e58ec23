/** 0, 1, … n − 1: the pieces of a drawing, by index. */
export const range = (n: number) => Array.from({ length: n }, (_, i) => i);
