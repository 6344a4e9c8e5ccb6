#!/usr/bin/env python3
"""Writes the alignment curve of the Millak approach, assets/Coast/MillakApproach.json.

Where the numbers come from: the curve is a drawn shape, not measured data.
South of the bend's start (station -12) the shore swings seaward (negative x)
toward the Millak waterfront in two smooth steps: a first swing of 34 m over
the 230 m nearest the beach, where the coast turns around the beach's southern
end, and a further 12 m between 150 m and 390 m out, where the Millak
waterfront runs out toward the sea. Both steps are smoothsteps, so the curve
leaves the straight coast with no kink; the bend then fades the offset in over
its first 22 m and uses 0.59 of it. One (station, offset) pair every 8 m from
station -12 to -476 covers the bend's 451 one-metre frames; stations decrease
from north to south as the bend reads them.

Only "curve" is written here; the Millak buildings and roads that the city
district builder reads from the same file are added by its own generator.

Run from the repository root: python3 tools/coast/make_millak_approach.py
"""
import json
import os


def smooth(t):
    c = min(max(t, 0.0), 1.0)
    return c * c * (3 - 2 * c)


def offset(station):
    d = -12.0 - station
    return -(34.0 * smooth(d / 230.0) + 12.0 * smooth((d - 150.0) / 240.0))


def main():
    curve = []
    station = -12.0
    while station >= -476.0:
        curve += [station, round(offset(station), 3) + 0.0]  # no "-0.0"
        station -= 8.0
    path = os.path.join("assets", "Coast", "MillakApproach.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump({"curve": curve}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
