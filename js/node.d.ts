// SPDX-License-Identifier: MIT
/** orvtype for Node: everything of the browser entry, and files. */
import type { FileHandle } from 'node:fs/promises';

import type { OrvDescription, OrvResult } from './index.js';

export * from './index.js';

/** What identifyFile and describeFile read. */
export type OrvFile = string | URL | FileHandle | Blob;

/**
 * Identifies a file, reading only the bytes the library asks for; the answer
 * is identify's for the same bytes. A path or file: URL is opened and closed
 * again; an open FileHandle is read at positions and left open, its own
 * position unchanged; a Blob is read in slices.
 * Rejects with TypeError for a wrong argument (bytes in memory go to
 * identify), and with an orvtype error carrying the file system's code
 * (ENOENT, EISDIR, ENOTREG for what is not a regular file, EBADF for a
 * closed FileHandle) when the file cannot be opened or read.
 */
export function identifyFile(file: OrvFile): Promise<OrvResult | undefined>;

/** Describes a file as identifyFile reads it; describe's answer for the same bytes. */
export function describeFile(file: OrvFile): Promise<OrvDescription>;
