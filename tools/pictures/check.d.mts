export function pictureReferences(text: string): string[];
export function isPicture(name: string, bytes: Uint8Array): boolean;
export function pictureProblems(files: Map<string, Uint8Array>): string[];
export function folderProblems(dir: string, keys: string[]): string[];
