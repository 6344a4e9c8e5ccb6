#!/usr/bin/env python3
"""Writes the course files assets/GwangalliCourses.json and assets/JongnoCourses.json
and the bend profiles assets/Jongno/Survey.json.

Where the numbers come from:
- Street centre lines are the district plans the world builders lay out:
  Busan district streets x = 0, 40, 84, 128 and crossings z = -28, 42, 108, 164,
  226, 278 (x = 0 is the waterfront road along the promenade); Jongno plan streets
  x = 0, 40, 84, 128 and cross streets z = -28, 42, 108, 164, 226. Busan courses
  stay north of z = -12, where the coast bends away toward Millak, and run toward
  +z like the scenic course.
- Corners are quarter arcs of 8 m radius, which keeps a turning squad inside a
  12 m street.
- Stations are chosen so that an encounter run fits the 90-second limit: the
  first rail 44-56 m in, the second rail past the first spread of blockers, the
  warning under the 88 m first charge, the crossing 30-40 m before the finish.
- The survey profiles are hand-drawn gentle bends of a few metres (river and
  Ikseon-dong swing the western streets east and west, the cross profile lifts
  the eastern blocks north, the plaza profile swings the eastern avenues); they
  are not measured data.

Run from the repository root: python3 tools/courses/make_courses.py
"""
import json
import math
import os

R = 8.0  # corner radius


def course_pieces(x, z, yaw_deg, legs):
    """legs: ('s', metres) straight, ('r', degrees) right turn, ('l', degrees) left turn,
    or ('R'/'L', degrees, radius) for wider bends. Returns (pieces, length)."""
    pieces = []
    start = 0.0
    yaw = math.radians(yaw_deg)
    for leg in legs:
        kind = leg[0]
        if kind == 's':
            length, curvature = float(leg[1]), 0.0
        else:
            radius = leg[2] if len(leg) > 2 else R
            length = radius * math.radians(leg[1])
            curvature = (1.0 if kind.lower() == 'r' else -1.0) / radius
        pieces.append({"start": round(start, 6), "length": round(length, 6), "x": round(x, 6),
                       "z": round(z, 6), "yaw": round(yaw, 9), "curvature": round(curvature, 9)})
        h = yaw + length * curvature
        if curvature == 0:
            x += length * math.sin(h)
            z += length * math.cos(h)
        else:
            x += (math.cos(yaw) - math.cos(h)) / curvature
            z += (math.sin(h) - math.sin(yaw)) / curvature
        yaw = h
        start += length
    return pieces, round(start, 6)


def course(cid, rnd, frm, to, looks, chapter, level, stations, start, legs):
    pieces, length = course_pieces(*start, legs)
    rail, second, warning, gate, crossing = stations
    assert 0 < rail < crossing < length and gate < length and (second == 0 or rail < second < crossing)
    return {"id": cid, "round": rnd, "from": frm, "to": to,
            "railLook": looks[0], "alleyLook": looks[1], "crossingLook": looks[2],
            "chapter": chapter, "length": length, "parkour": rail, "secondVault": second, "gate": gate,
            "warning": warning, "crossing": crossing, "recommendedLevel": level, "pieces": pieces}


COAST = ("Coast", "Coast", "Coast")
HARBOUR = ("Harbour", "Harbour", "Harbour")
HANOK = ("Hanok", "Hanok", "Hanok")
STREAM = ("Stream", "Stream", "Stream")
PALACE = ("Palace", "Palace", "Palace")

# stations: rail, second rail, warning, gate, crossing
gwangalli = [
    course("02-11", "1-1", "Gwangalli Beach", "Beach Steps", COAST, 1, 1, (48, 0, 80, 132, 200),
           (0, -8, 0), [('s', 240)]),
    course("02-12", "1-2", "Beach Steps", "Market Arcade", COAST, 1, 2, (44, 120, 84, 150, 236),
           (0, -8, 0), [('s', 42), ('r', 90), ('s', 24), ('l', 90), ('s', 180)]),
    course("07-13", "1-3", "Market Arcade", "Lifeguard Tower", COAST, 1, 3, (50, 130, 80, 140, 228),
           (40, -8, 0), [('s', 108), ('r', 90), ('s', 28), ('l', 90), ('s', 104)]),
    course("08-14", "1-4", "Lifeguard Tower", "Footbridge", COAST, 1, 4, (52, 140, 86, 160, 270),
           (84, 0, 0), [('s', 156), ('l', 90), ('s', 28), ('r', 90), ('s', 98)]),
    course("09-15", "1-5", "Bridge View", "South Beach", COAST, 1, 5, (46, 126, 82, 150, 250),
           (0, -10, 0), [('s', 100), ('R', 8, 150), ('L', 8, 150), ('s', 140)]),
    course("07-16", "1-6", "Fish Market", "Net Loft", HARBOUR, 1, 6, (50, 128, 84, 150, 255),
           (128, -8, 0), [('s', 108), ('l', 90), ('s', 28), ('r', 90), ('s', 134)]),
    course("07-17", "1-7", "Net Loft", "Rescue Steps", HARBOUR, 1, 7, (54, 136, 88, 170, 276),
           (0, -8, 0), [('s', 164), ('r', 90), ('s', 24), ('l', 90), ('s', 100)]),
]

jongno = [
    course("jn-01", "2-1", "Jongno 3-ga", "Donhwamun", HANOK, 2, 8, (56, 134, 86, 160, 258),
           (0, -20, 0), [('s', 120), ('r', 90), ('s', 24), ('l', 90), ('s', 120)]),
    course("jn-02", "2-2", "Supyo Bridge", "Gwangtong Bridge", STREAM, 2, 9, (50, 130, 84, 150, 226),
           (0, -20, 0), [('s', 258)]),
    course("jn-03", "2-3", "Jonggak", "Gwanghwamun", PALACE, 2, 10, (52, 138, 88, 160, 264),
           (84, -20, 0), [('s', 120), ('r', 90), ('s', 28), ('l', 90), ('s', 124)]),
]

survey = {
    "river": [0.000, 0.004, 0.010, 0.018, 0.024, 0.027, 0.026, 0.021, 0.014, 0.006, -0.002, -0.008, -0.012, -0.014],
    "ikseon": [0.0, 0.03, 0.07, 0.10, 0.11, 0.09, 0.05, 0.01, -0.02, -0.03, -0.03],
    "cross": [0.0, 0.01, 0.025, 0.045, 0.06, 0.065, 0.06, 0.05],
    "plaza": [0.0, 0.01, 0.025, 0.04, 0.05, 0.055, 0.05, 0.04, 0.03, 0.02, 0.015],
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


write("assets/GwangalliCourses.json", {"rounds": gwangalli})
write("assets/JongnoCourses.json", {"rounds": jongno})
write("assets/Jongno/Survey.json", survey)
