// SPDX-License-Identifier: MIT
/** orvtype for Node: everything of the browser entry, and files. */
import type { FileHandle } from 'node:fs/promises';

import type { OrvResult } from './index.js';

export * from './index.js';

/**
 * Identifies a file, reading only the bytes the detectors ask for. A path or
 * URL is opened and closed again; an open FileHandle is read at positions and
 * left open, its own position unchanged.
 * Rejects with TypeError for a wrong argument, with the file system's error
 * when the file cannot be opened or read, and with an error of code EISDIR or
 * ENOTREG when it is not a regular file.
 */
export function identifyFile(file: string | URL | Buffer | FileHandle): Promise<OrvResult | undefined>;
