#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Evaluates the NAPLPS picture rule on random and compressed samples and on
the files of a folder, against the static library of a build:

    scripts/naplps-eval.py BUILD_DIR [FOLDER...]

Compiles bench/naplps_eval.cpp, then feeds it a million random sources of
several lengths, gzip/xz/bzip2/zstd output of random text (whole outputs and
headers cut from anywhere in a long stream), and every file of each FOLDER.
Prints each source the rule names a NAPLPS picture, and the counts."""
import bz2
import gzip
import lzma
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORDS = [''.join(random.Random(i).choice('abcdefghijklmnopqrstuvwxyz') for _ in range(1 + i % 9)) for i in range(3000)]


def text(rng, n):
    out, size = [], 0
    while size < n:
        w = rng.choice(WORDS) if rng.random() < 0.9 else str(rng.randrange(100000))
        out.append(w)
        size += len(w) + 1
    return (' '.join(out)[:n] + '\n').encode()


def zstd_many(blobs):
    if shutil.which('zstd') is None:
        return []
    with tempfile.TemporaryDirectory() as d:
        names = []
        for i, b in enumerate(blobs):
            names.append(os.path.join(d, f'{i}'))
            with open(names[-1], 'wb') as f:
                f.write(b)
        for k in range(0, len(names), 500):
            subprocess.run(['zstd', '-q', '-f'] + names[k:k + 500], check=True)
        outs = []
        for n in names:
            with open(n + '.zst', 'rb') as f:
                outs.append(f.read())
        return outs


def records(rng, whole, cuts):
    compressors = {
        'gzip': lambda b: gzip.compress(b, mtime=0),
        'xz': lzma.compress,
        'bzip2': bz2.compress,
    }
    for name, compress in compressors.items():
        for _ in range(whole):
            yield compress(text(rng, rng.randrange(20, 20000))), False
        stream = compress(text(rng, 8 << 20))
        for _ in range(cuts):
            at = rng.randrange(len(stream) - 2000)
            yield stream[at:at + rng.randrange(1, 2001)], True
    for blob in zstd_many([text(rng, rng.randrange(20, 20000)) for _ in range(whole)]):
        yield blob, False
    stream = zstd_many([text(rng, 8 << 20)])
    for _ in range(cuts if stream else 0):
        at = rng.randrange(len(stream[0]) - 2000)
        yield stream[0][at:at + rng.randrange(1, 2001)], True


def main():
    build = sys.argv[1]
    exe = os.path.join(build, 'naplps_eval')
    subprocess.run(['g++', '-std=c++20', '-O2', '-I' + os.path.join(ROOT, 'src'), '-I' + os.path.join(ROOT, 'include'),
                    os.path.join(ROOT, 'bench', 'naplps_eval.cpp'), os.path.join(build, 'src', 'liborvtype.a'),
                    '-o', exe, '-lpthread'], check=True)
    subprocess.run([exe, 'random', '1000000', '1200'], check=True)
    rng = random.Random(1200)
    p = subprocess.Popen([exe, 'samples'], stdin=subprocess.PIPE)
    for blob, cut in records(rng, 25000, 75000):
        p.stdin.write(struct.pack('<IB', len(blob), 1 if cut else 0) + blob)
    p.stdin.close()
    p.wait()
    for folder in sys.argv[2:]:
        paths = []
        for d, _, files in os.walk(folder):
            paths += [os.path.join(d, f) for f in files if os.path.isfile(os.path.join(d, f))]
        out = subprocess.run([exe, 'files'], input='\n'.join(paths) + '\n', capture_output=True, text=True,
                             check=True).stdout
        rows = [line.split('\t') for line in out.splitlines()]
        catch_all = [r for r in rows if r[1] == '0x1200']
        named = [r[0] for r in rows if r[2] == '4']
        alone = [r[0] for r in catch_all if r[4] == '1']
        print(f'{folder}: {len(rows)} files, {len(catch_all)} answered 0x1200, named NAPLPS {len(named)}, '
              f'the rule alone on 0x1200 answers {len(alone)}')
        for path in sorted(set(named + alone)):
            print('HIT', path)


if __name__ == '__main__':
    main()
