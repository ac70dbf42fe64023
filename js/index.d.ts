// SPDX-License-Identifier: MIT
/**
 * orvtype: tells which graphics or document format a file holds, by its
 * content alone. The WebAssembly module is ready once the import resolves
 * (or, where it could not be found, once `load({ wasm })` has resolved).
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

/** Where a description's name came from. */
export type OrvOrigin = 'none' | 'family' | 'table' | 'text' | 'naplps' | 'data' | 'empty';

/** A source's description (the library's ORVDescribe); frozen. */
export interface OrvDescription {
  /** Exactly identify's code; 0xFFFF where nothing matched (an empty source, for one). */
  readonly code: number;
  /** False only where the source could not be opened. */
  readonly opened: boolean;
  readonly origin: OrvOrigin;
  /** A short, stable, lowercase identifier: "png", "zip", "text", "data", "empty"; null only when not opened. */
  readonly format: string | null;
  /** A short English name, such as "PNG image" or "text". */
  readonly name: string | null;
  /** The format's media type, or null where it has none. */
  readonly mime: string | null;
  /** The usual file-name extension, without the dot, or null. */
  readonly extension: string | null;
  /** For text: "us-ascii", "utf-8", "utf-16le", "utf-16be", "iso-8859-1" or "unknown-8bit"; else null. */
  readonly charset: string | null;
  /** One short sentence: how the name was decided. */
  readonly reason: string | null;
  /** The one-line label: the name, then ", CHARSET" for text ("text, utf-8"). */
  readonly label: string | null;
  /** The full media type: mime (or application/octet-stream), then "; charset=CHARSET" for text. */
  readonly mediaType: string;
  /** Every usual extension of the format, without dots, the preferred first (empty where it has none). */
  readonly extensions: readonly string[];
  /** How strong the evidence is: "weak" for a rule without a signature, "none" when not opened. */
  readonly strength: 'none' | 'weak' | 'strong';
  /** The built-in code whose family's answer the name stands beside, or null. */
  readonly familyCode: number | null;
  /** That code's name, or null. */
  readonly familyName: string | null;
  /** Why a read failed, as an errno name ("EIO"), "NO_LIST" for an empty list, or null. */
  readonly errno: string | null;
}

/** Bytes to identify. A Node Buffer is a Uint8Array. */
export type OrvBytes = Uint8Array | ArrayBuffer;

/**
 * Where the module is, for `load`: a URL (fetched; in Node a file: URL or a
 * path is read), a Response, the bytes of orvtype.wasm, or the compiled module.
 */
export type OrvWasm = string | URL | Uint8Array | ArrayBuffer | WebAssembly.Module | Response | PromiseLike<Response>;

/** The library's version, such as "1.2.0"; undefined until the module is loaded. */
export let libraryVersion: string | undefined;

/**
 * Loads the module from `wasm` and makes every function use it: for a bundle
 * that did not keep dist/orvtype.wasm beside the package's files. Without
 * `wasm`, resolves once the package's own module is loaded, and rejects with
 * code ERR_ORVTYPE_NOT_LOADED where it could not be.
 */
export function load(options?: { wasm?: OrvWasm }): Promise<void>;

/**
 * Identifies bytes against the built-in list of type codes. Returns undefined
 * when nothing matched. Up to 64 KiB are copied into the module; larger
 * buffers are read in place where the library looks, with the same answer.
 * @throws {TypeError} when `bytes` is not a Uint8Array or an ArrayBuffer, or its ArrayBuffer is detached.
 * @throws {Error} with code ERR_ORVTYPE_NOT_LOADED when the module could not be loaded.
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
 * Describes bytes: identify's code and a name for them, also where the
 * built-in list has none (formats beyond it, text with its charset, data).
 * @throws {TypeError} as identify.
 */
export function describe(bytes: OrvBytes): OrvDescription;

/**
 * Identifies a Blob or File, reading only the slices the library asks for;
 * the answer is identify's for the same bytes. A source over 2 GiB is seen as
 * its first 0x7FFFFFFF bytes.
 * Rejects with TypeError for a wrong argument, and with an Error when the
 * file cannot be read.
 */
export function identifyFile(file: Blob): Promise<OrvResult | undefined>;

/** Describes a Blob or File as identifyFile reads it; describe's answer for the same bytes. */
export function describeFile(file: Blob): Promise<OrvDescription>;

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
