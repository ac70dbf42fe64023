#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The bench's plot: per-file time by path against the file's size, and
# per-file time from memory against the length of a caller's list, from the
# CSV of `orvtype_alternate series`, as one SVG of two panels (no plotting
# library needed).
#   scripts/bench-plot.py SERIES.csv OUT.svg
import csv
import math
import sys

W, H, PAD = 420, 300, 56


def panel(x0, title, xlabel, points, logx):
    xs = [math.log10(max(p[0], 1)) if logx else p[0] for p in points]
    ys = [p[1] / 1000 for p in points]  # microseconds
    xmin, xmax = min(xs), max(xs)
    ymax = max(ys) * 1.1 or 1
    if xmax == xmin:
        xmax = xmin + 1

    def sx(v):
        return x0 + PAD + (v - xmin) / (xmax - xmin) * (W - PAD - 16)

    def sy(v):
        return H - PAD + 16 - v / ymax * (H - PAD - 24)

    out = [f'<text x="{x0 + W / 2}" y="18" text-anchor="middle" font-weight="bold">{title}</text>',
           f'<line x1="{x0 + PAD}" y1="{sy(0)}" x2="{x0 + W - 16}" y2="{sy(0)}" stroke="black"/>',
           f'<line x1="{x0 + PAD}" y1="{sy(0)}" x2="{x0 + PAD}" y2="{sy(ymax)}" stroke="black"/>',
           f'<text x="{x0 + W / 2}" y="{H - 8}" text-anchor="middle">{xlabel}</text>',
           f'<text x="{x0 + 14}" y="{H / 2}" text-anchor="middle" '
           f'transform="rotate(-90 {x0 + 14} {H / 2})">microseconds a file</text>']
    for k in range(5):
        v = ymax * k / 4
        out.append(f'<text x="{x0 + PAD - 4}" y="{sy(v) + 4}" text-anchor="end">{v:.1f}</text>')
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


def main():
    series = {'size': [], 'list': []}
    with open(sys.argv[1], newline='') as f:
        for row in csv.DictReader(f):
            series[row['series']].append((float(row['x']), float(row['ns'])))
    body = panel(0, 'By path, each file of the corpus', 'file size, bytes', series['size'], True)
    body += panel(W, "From memory, a caller's list", 'records in the list', sorted(series['list']), False)
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{2 * W}" height="{H}" '
           f'font-family="sans-serif" font-size="11">\n<rect width="100%" height="100%" fill="white"/>\n'
           + '\n'.join(body) + '\n</svg>\n')
    with open(sys.argv[2], 'w') as f:
        f.write(svg)


if __name__ == '__main__':
    main()
