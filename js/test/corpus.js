// SPDX-License-Identifier: MIT
// The shared corpus of real files: ../shared/corpus/ beside the repository,
// or the folder ORV_CORPUS_DIR names. Tests that need it skip without it.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const corpusDir = path.resolve(repo, process.env.ORV_CORPUS_DIR ?? '../shared/corpus');
const manifest = path.join(corpusDir, 'manifest.tsv');

export const haveCorpus = fs.existsSync(manifest);
export const skipNoCorpus = haveCorpus ? false : `no corpus at ${corpusDir}`;

// Rows of the manifest: { path (absolute), name (relative), format, expected (number) }.
export function corpus() {
  const [head, ...lines] = fs.readFileSync(manifest, 'utf8').trimEnd().split('\n');
  const columns = head.split('\t');
  return lines.map((line) => {
    const row = Object.fromEntries(line.split('\t').map((value, i) => [columns[i], value]));
    return {
      path: path.join(corpusDir, row.path),
      name: row.path,
      format: row.format,
      expected: Number.parseInt(row.expected, 16),
    };
  });
}
