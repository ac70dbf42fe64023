#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The bench's plot: per-file time by path against the file's size, and
# per-file time from memory against the length of a caller's list, from the
# CSV of `orvtype_alternate series`, and with THREADS.csv (`scripts/bench.sh
# walk`) files per second against threads for `orvtype -r` and the floor
# walk, as one SVG of two or three panels (no plotting library needed).
#   scripts/bench-plot.py SERIES.csv OUT.svg [THREADS.csv]
import csv
import math
import sys

W, H, PAD = 420, 300, 56


def axes(x0, title, xlabel, ylabel, xmin, xmax, ymax, yform):
    """A panel's scales (sx, sy) and its title, axes and value labels."""
    def sx(v):
        return x0 + PAD + (v - xmin) / (xmax - xmin) * (W - PAD - 16)

    def sy(v):
        return H - PAD + 16 - v / ymax * (H - PAD - 24)

    out = [f'<text x="{x0 + W / 2}" y="18" text-anchor="middle" font-weight="bold">{title}</text>',
           f'<line x1="{x0 + PAD}" y1="{sy(0)}" x2="{x0 + W - 16}" y2="{sy(0)}" stroke="black"/>',
           f'<line x1="{x0 + PAD}" y1="{sy(0)}" x2="{x0 + PAD}" y2="{sy(ymax)}" stroke="black"/>',
           f'<text x="{x0 + W / 2}" y="{H - 8}" text-anchor="middle">{xlabel}</text>',
           f'<text x="{x0 + 14}" y="{H / 2}" text-anchor="middle" '
           f'transform="rotate(-90 {x0 + 14} {H / 2})">{ylabel}</text>']
    for k in range(5):
        v = ymax * k / 4
        out.append(f'<text x="{x0 + PAD - 4}" y="{sy(v) + 4}" text-anchor="end">{v:{yform}}</text>')
    return sx, sy, out


def panel(x0, title, xlabel, points, logx):
    xs = [math.log10(max(p[0], 1)) if logx else p[0] for p in points]
    ys = [p[1] / 1000 for p in points]  # microseconds
    xmin, xmax = min(xs), max(xs)
    ymax = max(ys) * 1.1 or 1
    if xmax == xmin:
        xmax = xmin + 1

    sx, sy, out = axes(x0, title, xlabel, 'microseconds a file', xmin, xmax, ymax, '.1f')
    ticks = range(math.floor(xmin), math.ceil(xmax) + 1) if logx else \
        [round(xmin + (xmax - xmin) * k / 4) for k in range(5)]
    for t in ticks:
        if xmin <= t <= xmax:
            label = f'10^{t}' if logx else str(t)
            out.append(f'<text x="{sx(t)}" y="{sy(0) + 16}" text-anchor="middle">{label}</text>')
    if logx:
        out += [f'<circle cx="{sx(x):.1f}" cy="{sy(y):.1f}" r="2.5" fill="steelblue" fill-opacity="0.6"/>'
                for x, y in zip(xs, ys)]
    else:
        path = ' '.join(f'{"M" if i == 0 else "L"}{sx(x):.1f},{sy(y):.1f}' for i, (x, y) in enumerate(zip(xs, ys)))
        out.append(f'<path d="{path}" fill="none" stroke="steelblue" stroke-width="2"/>')
    return out


COLOURS = {'tool': 'steelblue', 'floor': 'darkorange'}


def threads_panel(x0, rows):
    """Files per second against threads: a line for the tool and one for the
    floor over each tree (solid the first tree, dashed the others)."""
    trees = list(dict.fromkeys(r['tree'] for r in rows))
    jobs = sorted({int(r['jobs']) for r in rows})
    ymax = max(max(float(r['floor']), float(r['tool'])) for r in rows) * 1.1 / 1000
    xmin, xmax = jobs[0], jobs[-1] if jobs[-1] > jobs[0] else jobs[0] + 1

    sx, sy, out = axes(x0, 'orvtype -r and the floor walk', 'threads (-j)', 'thousand files a second', xmin, xmax,
                       ymax, '.0f')
    for j in jobs:
        out.append(f'<text x="{sx(j)}" y="{sy(0) + 16}" text-anchor="middle">{j}</text>')
    legend_y = 34
    for t, tree in enumerate(trees):
        dash = '' if t == 0 else ' stroke-dasharray="5,3"'
        mine = sorted((int(r['jobs']), r) for r in rows if r['tree'] == tree)
        for side in ('tool', 'floor'):
            pts = ' '.join(f'{"M" if i == 0 else "L"}{sx(j):.1f},{sy(float(r[side]) / 1000):.1f}'
                           for i, (j, r) in enumerate(mine))
            out.append(f'<path d="{pts}" fill="none" stroke="{COLOURS[side]}" stroke-width="2"{dash}/>')
            label = ('orvtype -r' if side == 'tool' else 'floor walk') + ', ' + tree
            out.append(f'<line x1="{x0 + PAD + 10}" y1="{legend_y}" x2="{x0 + PAD + 30}" y2="{legend_y}" '
                       f'stroke="{COLOURS[side]}" stroke-width="2"{dash}/>')
            out.append(f'<text x="{x0 + PAD + 34}" y="{legend_y + 4}">{label}</text>')
            legend_y += 14
    return out


def main():
    series = {'size': [], 'list': []}
    with open(sys.argv[1], newline='') as f:
        for row in csv.DictReader(f):
            series[row['series']].append((float(row['x']), float(row['ns'])))
    body = panel(0, 'By path, each file of the corpus', 'file size, bytes', series['size'], True)
    body += panel(W, "From memory, a caller's list", 'records in the list', sorted(series['list']), False)
    panels = 2
    if len(sys.argv) > 3:
        with open(sys.argv[3], newline='') as f:
            body += threads_panel(2 * W, list(csv.DictReader(f)))
        panels = 3
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{panels * W}" height="{H}" '
           f'font-family="sans-serif" font-size="11">\n<rect width="100%" height="100%" fill="white"/>\n'
           + '\n'.join(body) + '\n</svg>\n')
    with open(sys.argv[2], 'w') as f:
        f.write(svg)


if __name__ == '__main__':
    main()
