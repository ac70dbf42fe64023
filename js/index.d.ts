// SPDX-License-Identifier: MIT
/**
 * orvtype: tells which graphics or document format a file holds, by its
 * content alone. The WebAssembly module is ready once the import resolves.
 */

/** What a source was identified as. */
export interface OrvResult {
  /** The type code: family in the high byte, subtype in the low byte. */
  code: number;
  /** A short English description, such as "PNG image". */
  name: string;
  /** The media type, such as "image/png"; undefined where the format has none. */
  mime: string | undefined;
}

/** Bytes to identify. A Node Buffer is a Uint8Array. */
export type OrvBytes = Uint8Array | ArrayBuffer;

/**
 * Identifies bytes against the built-in list of type codes. Returns undefined
 * when nothing matched. The bytes are copied into the module's memory.
 * @throws {TypeError} when `bytes` is not a Uint8Array or an ArrayBuffer.
 * @throws {RangeError} when the bytes do not fit in the module's memory.
 */
export function identify(bytes: OrvBytes): OrvResult | undefined;

/**
 * Identifies bytes against the caller's list of type codes (subtype 0 takes
 * any subtype of its family) and returns the index of the first one that
 * matched, or -1.
 * @throws {TypeError} when an argument is of the wrong kind.
 * @throws {RangeError} for a code outside 0 to 0xFFFF or more than 65535 codes.
 */
export function identifyInstalled(bytes: OrvBytes, codes: readonly number[] | Uint16Array): number;

/**
 * The description of a type code; undefined for an unknown family and for
 * 0xFFFF.
 * @throws {RangeError} when `code` is not an integer from 0 to 0xFFFF.
 */
export function typeName(code: number): string | undefined;

/**
 * The media type of a type code; undefined where there is none.
 * @throws {RangeError} when `code` is not an integer from 0 to 0xFFFF.
 */
export function typeMime(code: number): string | undefined;
