#!/usr/bin/env python3
"""Writes the committed text data of the two city districts:

  assets/Coast/GwanganBlocks.json   building footprints and road centre lines of the shore street
  assets/Coast/MillakApproach.json  its "buildings" and "roads" (the "curve" written by
                                    tools/coast/make_millak_approach.py is kept as it is)
  assets/Coast/GwanganGeo.json      lamp spacings, district pools and per-building facts
  assets/Coast/GwanganSigns.json    sign manifest of the Busan course district
  assets/Jongno/JongnoGeo.json      trees, tower tables, shop lists and both skylines
  assets/Jongno/Signs.json          sign manifest of the Jongno district
  assets/Coast/ShopsFittings.json, ShopsRoomLight.json, ShopsOliveLeaves.json   material files

Where the numbers come from: nowhere surveyed. No map data can be reached from
here, so every layout is a plausible invention drawn to fit the street the
builders lay out:
- The boulevard's centre line runs at x = 8.37 (lanes 3.81..12.88), the shop
  curb near x = 13.3; the first row of plots starts 1.3 m behind the curb and is
  11 to 14 m deep, a 4 m back lane (x = 30.7) separates it from a second row, a
  second lane (x = 51.5) from a third row beyond x = 54. Frontages are 7 to 17 m, the usual width of shore-side
  lots; corners lean by up to 0.8 m so the street is not a ruled grid.
- Gaps are left at the service alleys (z = -103.07, 34.66, 134) and walk
  crossings (z = -98, 30, 129, 207) that the boulevard builder opens.
- Storeys: 3 to 9 on the front row (hotels and cafes face the sea), 2 to 6
  behind; years spread between 1975 and 2020 so about a third of the street is
  weathered and a third modern.
- The corner cafe, book stair, pottery studio and pottery front sit on the
  corners of the alleys at z = 34.66 and 134 with the edge order their corner
  roles need (west wall = the storefront).
- The Millak harbour buildings stand east of the harbour road (x > 16) from
  z = -170 to -430 before the bend, four landmarks among them, and the fish
  market on the quay west of the road.
- Shop and street names are invented words, not names of real places.
- Skyline samples are drawn ridge profiles of a few degrees' elevation, rising
  to the north and east as hills behind a city do; tree spacings are the 6 to 8 m
  of a planted avenue.

Every value is derived from a fixed seed, so running this again writes the same
files. Run from the repository root, after tools/coast/make_millak_approach.py:
    python3 tools/citygen/make_city_data.py
"""
import json
import math
import os

TERRADIUM = 981484296
PHAROS = 780056729
APARTMENTS = 1163336067
FISH_MARKET = 780056735
HAMILTON = 780056737
CAFE_CORNER = 1236979810
STUDIO_CORNER = 1236979820
STAIR_CORNER = 1236979821
POTTERY_FRONT = 1236979822

SERVICE_ALLEYS = [-103.07, 34.66, 134.0]
WALK_CROSSINGS = [-98.0, 30.0, 129.0, 207.0]


class Draw:
    """A small linear congruential generator, so the files do not depend on the
    Python version's random module."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0

    def range(self, lo, hi):
        return lo + (hi - lo) * self.next()

    def pick(self, values):
        return values[int(self.next() * len(values)) % len(values)]


def r3(v):
    return round(v, 3) + 0.0


def shoelace(pts):
    s = 0.0
    n = len(pts)
    for i in range(n):
        x0, z0 = pts[i]
        x1, z1 = pts[(i + 1) % n]
        s += x0 * z1 - z0 * x1
    return s


def rotate_to(pts, first):
    """Rotates a closed footprint so that vertex `first` comes first."""
    return pts[first:] + pts[:first]


def building(way, levels, kind, height, pts):
    """A building record with a fan roof and a core at the centroid. The
    footprint must be counter-clockwise (positive shoelace sum)."""
    assert shoelace(pts) > 0, way
    n = len(pts)
    cx = sum(p[0] for p in pts) / n
    cz = sum(p[1] for p in pts) / n
    xs = [p[0] for p in pts]
    zs = [p[1] for p in pts]
    short = min(max(xs) - min(xs), max(zs) - min(zs))
    roof = []
    for i in range(1, n - 1):
        roof += [0, i, i + 1]
    return {
        "way": way,
        "levels": levels,
        "kind": kind,
        "height": r3(height),
        "inset": r3(min(max(0.24 * short, 1.2), 6.5)),
        "points": [r3(v) for p in pts for v in p],
        "core": [r3(cx), r3(cz)],
        "roof": roof,
    }


def quad(x0, x1, z0, z1, lean_s, lean_n):
    """A plot x0..x1 by z0..z1 whose back corners lean by lean_s and lean_n in z,
    counter-clockwise from the south-west corner."""
    return [(x0, z0), (x1, z0 + lean_s), (x1, z1 + lean_n), (x0, z1)]


# ---------------------------------------------------------------- shore street

def blocked(z0, z1):
    for a in SERVICE_ALLEYS:
        if z0 < a + 3.2 and z1 > a - 8.5:
            return True
    for c in WALK_CROSSINGS:
        if z0 < c + 2.5 and z1 > c - 2.5:
            return True
    return False


def shore_rows(draw):
    """Plots of the three rows east of the boulevard, south to north."""
    rows = [(14.6, 26.0, 28.4), (33.0, 45.0, 49.2), (54.0, 70.0, 74.0)]
    kinds = ["retail", "apartments", "hotel", "commercial", "house", "yes"]
    buildings = []
    fronts = []
    way = 1237100000
    for row, (xa, xb_lo, xb_hi) in enumerate(rows):
        z = -168.0 if row == 0 else -160.0
        # Neighbours share their party wall, so its lean carries over to the next plot.
        prev_end, prev_lean = None, 0.0
        while z < 330.0:
            width = draw.range(7.0, 17.0) if row == 0 else draw.range(9.0, 19.0)
            z0, z1 = z, z + width
            gap = 0.0 if draw.next() < 0.7 else draw.range(1.2, 3.0)
            z = z1 + gap
            if blocked(z0, z1) or (row == 0 and any(z0 < hi and z1 > lo for lo, hi in RESERVED)):
                prev_end = None
                continue
            if z1 > 330.0:
                break
            xb = draw.range(xb_lo, xb_hi)
            lean_s = prev_lean if prev_end == z0 else draw.range(-0.8, 0.8)
            lean_n = draw.range(-0.8, 0.8) if gap == 0.0 else 0.0
            prev_end, prev_lean = z, lean_n
            pts = quad(xa + draw.range(-0.2, 0.3), xb, z0, z1, lean_s, lean_n)
            if draw.next() < 0.18 and width > 11:
                # A cut-back corner: a five-sided lot at a lane corner.
                (ax, az), (bx, bz), (cx, cz), (dx, dz) = pts
                cut = draw.range(2.0, 3.5)
                pts = [(ax, az), (bx - cut, bz), (bx, bz + cut), (cx, cz), (dx, dz)]
            way += 7 + int(draw.next() * 11)
            if row == 0:
                levels = 0
                kind = draw.pick(kinds[:4])
            else:
                levels = 0 if draw.next() < 0.8 else int(draw.range(2, 5))
                kind = draw.pick(kinds)
            height = 0.0
            buildings.append(building(way, levels, kind, height, pts))
            if row == 0:
                fronts.append(buildings[-1])
    return buildings


# Front-row stretches kept for the corner plots and the landmark.
RESERVED = [(111.0, 132.0), (136.0, 166.0), (18.0, 31.0), (232.0, 262.0)]


def corner_plots():
    """The named corner plots, wound so that each corner role lands on the edge
    its storefront needs: the west wall is the shop front."""
    x0 = 14.7
    out = []
    # Corner cafe, south of the alley at 134: edge 1 (north wall) is its alley
    # side, edge 2 (west wall) its front.
    cafe = [(27.4, 119.2), (27.8, 125.4), (x0, 125.4), (x0, 119.2)]
    out.append(building(CAFE_CORNER, 3, "retail", 0.0, cafe))
    # Pottery studio north of that alley: edge 1 the front, edge 2 (south wall) the side.
    studio = [(28.2, 148.4), (x0, 148.4), (x0, 137.2), (28.6, 137.2)]
    out.append(building(STUDIO_CORNER, 1, "retail", 0.0, studio))
    # Pottery front beside it: edge 1 the front.
    pottery = [(28.0, 164.6), (x0, 164.6), (x0, 149.6), (28.2, 149.6)]
    out.append(building(POTTERY_FRONT, 2, "retail", 0.0, pottery))
    # Book-stair corner south of the alley at 34.66: edge 0 (north wall) the
    # stair side, edge 1 the front.
    stair = [(27.2, 26.1), (x0, 26.1), (x0, 18.4), (27.6, 18.4)]
    out.append(building(STAIR_CORNER, 4, "retail", 0.0, stair))
    # The tower landmark with its harbour elevation, long enough (over 19.5 m) for fins.
    tower = [(x0, 233.0), (28.3, 233.6), (28.1, 260.8), (x0, 260.8)]
    out.append(building(TERRADIUM, 16, "hotel", 0.0, tower))
    # One plot between the cafe and the crossing at 129 keeps the front row closed.
    out.append(building(1236979801, 0, "retail", 0.0, [(x0, 112.0), (26.4, 112.0), (26.9, 117.8), (x0, 117.8)]))
    return out


def shore_roads():
    """The boulevard and the lanes that leave it."""
    roads = []
    boulevard = []
    z = -200.0
    while z <= 360.0:
        boulevard += [8.37, z]
        z += 20.0
    roads.append({"width": 9.07, "points": boulevard})
    for a in SERVICE_ALLEYS:
        roads.append({"width": 5.2, "points": [13.3, r3(a - 2.5), 40.0, r3(a - 2.9), 80.0, r3(a - 3.1)]})
    # The back lanes between the rows, north-south.
    roads.append({"width": 4.0, "points": [30.7, -160.0, 30.8, -40.0, 30.6, 100.0, 30.8, 230.0, 30.7, 330.0]})
    roads.append({"width": 4.0, "points": [51.5, -150.0, 51.6, 20.0, 51.4, 180.0, 51.6, 320.0]})
    return {"roads": roads}


# ---------------------------------------------------------------- Millak harbour

def millak_buildings(draw):
    out = []
    z = -170.0
    way = 1236978100
    landmarks = {0: (HAMILTON, 14, "hotel"), 3: (PHAROS, 18, "apartments"), 7: (APARTMENTS, 22, "apartments")}
    i = 0
    while z > -432.0:
        width = draw.range(14.0, 24.0)
        z1, z0 = z, z - width
        z = z0 - draw.range(3.0, 8.0)
        xa = 16.2 + draw.range(0.0, 1.5)
        xb = xa + draw.range(16.0, 24.0)
        pts = quad(xa, xb, z0, z1, draw.range(-0.6, 0.6), draw.range(-0.6, 0.6))
        if i in landmarks:
            w, levels, kind = landmarks[i]
            out.append(building(w, levels, kind, 0.0, pts))
        else:
            way += 5 + int(draw.next() * 9)
            levels = 0 if draw.next() < 0.7 else int(draw.range(6, 16))
            out.append(building(way, levels, draw.pick(["apartments", "commercial", "hotel", "house"]), 0.0, pts))
        i += 1
    # The fish market on the quay, west of the harbour road: its street wall faces +x.
    market = [(-14.0, -262.0), (-1.2, -262.4), (-1.0, -236.0), (-14.2, -236.0)]
    out.append(building(FISH_MARKET, 6, "retail", 0.0, market))
    return out


def millak_roads():
    roads = []
    for z in (-212.0, -292.0, -372.0):
        roads.append({"width": 7.0, "points": [13.34, z, 40.0, z - 0.8, 70.0, z - 2.0]})
    return roads


# ---------------------------------------------------------------- geographic facts

SHOP_KINDS = ["cafe", "korean", "seafood", "bar", "gallery", "lodging", "retail", ""]


def gwangan_geo(blocks, millak, draw):
    facts = []
    harbour = {b["way"] for b in millak}
    for b in blocks + millak:
        if draw.next() < 0.12:
            continue  # not every mapped building has facts: the builder derives the rest
        way = b["way"]
        front = min(b["points"][0::2]) < 26
        floors = int(draw.range(3, 10)) if front else int(draw.range(2, 7))
        if b["levels"] > 0:
            floors = b["levels"]
        if way in harbour:
            floors = int(draw.range(8, 22)) if b["levels"] == 0 else b["levels"]
        year = int(draw.range(1975, 2021))
        height = 0.0 if draw.next() < 0.5 else r3(3.75 + 3.1 * (floors - 1) + draw.range(-0.8, 1.2))
        facts.append({
            "way": way,
            "floors": floors,
            "year": year,
            "height": height,
            "use": b["kind"],
            "shopKind": draw.pick(SHOP_KINDS) if front else "",
        })
    return {
        "boulevardLampSpacing": 24.6,
        "districtLampSpacing": 24.2,
        "ledColorTempKelvin": 4000,
        "districtFloors": [3, 4, 5, 2, 6, 4, 7, 3, 5, 9, 4, 12, 3, 6],
        "districtYears": [1988, 1996, 2008, 1979, 2001, 2015, 1992, 2011, 1999, 1984, 2006],
        "districtShops": ["cafe", "korean", "seafood", "bar", "gallery", "lodging", "retail", "cafe", "korean"],
        "buildings": facts,
    }


def jongno_geo():
    def skyline(az0, az1, step, base, peaks):
        out = []
        az = az0
        while az <= az1 + 1e-9:
            elev = base
            for centre, width, lift in peaks:
                elev += lift * math.exp(-((az - centre) / width) ** 2)
            elev += 0.35 * math.sin(az * 0.37) + 0.2 * math.sin(az * 1.13)
            out.append({"az": r3(az), "elev": r3(max(elev, 0.4)), "dist": int(2400 + 18 * abs(az)),
                        "height": int(120 + 60 * elev)})
            az += step
        return out

    return {
        "haetaeHalfSpanMeters": 20.1,
        "haetaeSouthMeters": 34.0,
        "northSkyline": skyline(-72.0, 72.0, 3.0, 2.2, [(-40.0, 14.0, 4.8), (-6.0, 11.0, 5.6), (38.0, 18.0, 3.4)]),
        "eastSkyline": skyline(28.0, 152.0, 4.0, 1.4, [(70.0, 20.0, 2.2), (120.0, 16.0, 1.6)]),
        "cheonggyecheonTrees": {"road": "Stream walk", "primary": "zelkova", "secondary": "ginkgo",
                                "spacing": 7.2, "height": 9.5, "crown": 5.2},
        "donhwamunTrees": {"road": "Palace lane", "primary": "ginkgo", "secondary": "pine",
                           "spacing": 6.9, "height": 7.0, "crown": 3.8},
        "jongnoTrees": {"road": "Lantern avenue", "primary": "ginkgo", "secondary": "zelkova",
                        "spacing": 6.5, "height": 10.5, "crown": 5.6},
        "taepyeongTrees": {"road": "Square avenue", "primary": "ginkgo", "secondary": "ginkgo",
                           "spacing": 8.0, "height": 11.0, "crown": 6.0},
        "towerFloors": [4, 6, 8, 11, 5, 7, 14, 9, 3, 12, 6, 10],
        "towerYears": [1978, 1992, 2006, 1983, 2012, 1999, 1969, 2018, 1987, 2003],
        "towerHeights": [16.2, 22.0, 27.5, 37.1, 18.4, 23.9, 45.6, 30.1, 12.6, 40.2],
        "jongnoShops": ["jewellery", "korean", "retail", "bar", "cafe", "retail", "jewellery", "korean"],
        "ikseonShops": ["cafe", "korean", "bar", "cafe"],
        "cheonggyeShops": ["retail", "korean", "cafe"],
    }


# ---------------------------------------------------------------- sign manifests
# The sheet layout is shared with the texture generator (tools/citygen/Signs.cpp):
# the wayfinding sheet is a grid of 8 x 22 cells of 128 x 46 pixels (the aspect
# 2.76 of every gantry panel, name plate and road plate); the shop sheet holds
# 16 x 2 upright cells of 64 x 200 pixels at its top and 3 x 10 wide cells of
# 336 x 50 pixels below. Rectangles are texture coordinates, y up.

SHEET = 1024.0


def way_cell(i):
    col, row = i % 8, i // 8
    x0 = col * 128 + 2
    y_top = row * 46 + 2
    return [r3(x0 / SHEET), r3((SHEET - y_top - 42) / SHEET), r3((x0 + 124) / SHEET), r3((SHEET - y_top) / SHEET)]


def upright_cell(i):
    col, row = i % 16, i // 16
    x0 = col * 64 + 2
    y_top = row * 200 + 2
    return [r3(x0 / SHEET), r3((SHEET - y_top - 196) / SHEET), r3((x0 + 60) / SHEET), r3((SHEET - y_top) / SHEET)]


def wide_cell(i):
    col, row = i % 3, i // 3
    x0 = col * 336 + 4
    y_top = 410 + row * 50 + 2
    return [r3(x0 / SHEET), r3((SHEET - y_top - 46) / SHEET), r3((x0 + 328) / SHEET), r3((SHEET - y_top) / SHEET)]


def approaches(zs, main_roads_only, beach_west):
    xs = [0, 40, 84, 128]
    out = []
    for r in range(len(zs)):
        for c in range(len(xs)):
            if r > 0:
                out.append("ov:%d:%d:N" % (c, r))
            if r < len(zs) - 1 and not (c == 0 and beach_west):
                out.append("ov:%d:%d:S" % (c, r))
            if main_roads_only:
                continue
            if c > 0:
                out.append("ov:%d:%d:E" % (c, r))
            if c < len(xs) - 1:
                out.append("ov:%d:%d:W" % (c, r))
    return out


def manifest(way_keys, upright_pools, wide_pools, hanok):
    keys, sheets, rects = [], [], []
    used = {"upright": 0, "wide": 0}

    def add(key, sheet, cell, kind=None):
        keys.append(key)
        sheets.append(sheet)
        rects.extend(cell(used[kind]) if kind else cell)
        if kind:
            used[kind] += 1
        return key

    for i, k in enumerate(way_keys):
        add(k, 0, way_cell(i))
    pools = [{"road": road, "keys": [add("shop:%s:%d" % (road, n), 1, upright_cell, "upright") for n in range(len(names))]}
             for road, names in upright_pools]
    hanok_keys = [add("hanok:%d" % n, 1, upright_cell, "upright") for n in range(len(hanok))]
    pools += [{"road": road, "keys": [add("front:%s:%d" % (road, n), 1, wide_cell, "wide") for n in range(len(names))]}
              for road, names in wide_pools]
    assert len(way_keys) <= 8 * 22 and used["upright"] <= 32 and used["wide"] <= 30
    return {"keys": keys, "hanok": hanok_keys, "sheets": sheets, "rects": rects, "pools": pools}


def gwangan_sign_keys():
    zs = [-28, 42, 108, 164, 226, 278]
    keys = approaches(zs, True, True)
    keys += ["ix:%d:%d" % (c, r) for r in range(6) for c in range(4)]
    keys += ["rd:ns:%d:%d" % (s, b) for s in range(4) for b in range(5)]
    keys += ["rd:ew:%d:%d" % (r, b) for r in range(6) for b in range(3)]
    return keys


def jongno_sign_keys():
    zs = [-28, 42, 108, 164, 226]
    keys = approaches(zs, False, False)
    keys += ["ix:%d:%d" % (c, r) for r in range(5) for c in range(4)]
    keys += ["rd:ns:%d:%d" % (s, b) for s in range(4) for b in range(4)]
    keys += ["rd:ew:%d:%d" % (r, b) for r in range(5) for b in range(3)]
    return keys


# The shop names are kept in one place for both the manifest and the texture
# tool, which reads them back from the written manifests' "names".
GWANGAN_SHOPS = [
    ("ns0", ["물결커피", "노을식당", "조개구이", "파도서점", "은모래", "바람호프"]),
    ("ns1", ["소금빵집", "등대횟집", "해송약국", "모래도예", "달빛분식", "갈매기"]),
    ("ns2", ["솔빛상회", "바다국수", "푸른여관", "수평선", "별빛다방", "조약돌"]),
    ("ns3", ["새벽시장", "꽃게마을", "하늘안경", "포구식당", "물빛사진", "돛단배"]),
]
JONGNO_HANOK = ["찻집", "한지방", "떡집", "서예", "도자기", "국밥", "목공방", "매듭", "향방", "차향", "부채", "옛책"]
JONGNO_FRONTS = [
    ("ns0", ["금빛보석", "종로한식", "등불주점"]),
    ("ns1", ["은별시계", "비단상회", "골목커피"]),
    ("ns2", ["보석공방", "한빛안경", "달항아리"]),
    ("ns3", ["청운서림", "매화식당", "별밤호프"]),
    ("ew0", ["새벽약국", "구름제과", "한결문구"]),
    ("ew1", ["정원꽃집", "노포국수", "은하보석"]),
    ("ew2", ["북촌다방", "소리악기", "가온상회"]),
    ("ew3", ["누리안경", "등잔주막", "바람옷집"]),
    ("ew4", ["해담책방", "미소치킨", "모란보석"]),
]
GWANGAN_STREETS = {"ns": ["물결로", "솔빛길", "노을로", "해오름길"],
                   "ew": ["은모래1길", "은모래2길", "조개길", "등대길", "갈매기길", "수평선로"],
                   "romanised_ns": ["Mulgyeol-ro", "Solbit-gil", "Noeul-ro", "Haeoreum-gil"],
                   "romanised_ew": ["Eunmorae 1-gil", "Eunmorae 2-gil", "Jogae-gil", "Deungdae-gil",
                                    "Galmaegi-gil", "Supyeongseon-ro"]}
JONGNO_STREETS = {"ns": ["청운로", "등불길", "비단로", "한빛로"],
                  "ew": ["매화길", "가온로", "누리길", "은하로", "솔터길"],
                  "romanised_ns": ["Cheongun-ro", "Deungbul-gil", "Bidan-ro", "Hanbit-ro"],
                  "romanised_ew": ["Maehwa-gil", "Gaon-ro", "Nuri-gil", "Eunha-ro", "Solteo-gil"]}


def names_of(manifest_dict, pools_upright, pools_wide, hanok, streets):
    """The words the texture tool paints into each cell, by key."""
    names = {}
    for road, shop_names in pools_upright:
        for n, word in enumerate(shop_names):
            names["shop:%s:%d" % (road, n)] = word
    for n, word in enumerate(hanok):
        names["hanok:%d" % n] = word
    for road, shop_names in pools_wide:
        for n, word in enumerate(shop_names):
            names["front:%s:%d" % (road, n)] = word
    manifest_dict["names"] = names
    manifest_dict["streets"] = streets
    return manifest_dict


# ---------------------------------------------------------------- materials

MATERIALS = {
    "ShopsFittings": {
        "shader": "lit",
        "textures": {"_BaseMap": {"texture": "Coast/ShopsFittingsAtlas"}},
        "colors": {"_BaseColor": [1, 1, 1, 1]},
        "floats": {"_Smoothness": 0.36, "_Metallic": 0.08},
    },
    "ShopsRoomLight": {
        "shader": "lit",
        "keywords": ["_EMISSION"],
        "textures": {"_BaseMap": {"texture": "Coast/ShopsRoomLightAtlas"},
                     "_EmissionMap": {"texture": "Coast/ShopsRoomLightAtlas"}},
        "colors": {"_BaseColor": [0.55, 0.53, 0.5, 1], "_EmissionColor": [0.92, 0.86, 0.74, 1]},
        "floats": {"_Smoothness": 0.1},
    },
    "ShopsOliveLeaves": {
        "shader": "lit",
        "renderQueue": 2450,
        "keywords": ["_ALPHATEST_ON"],
        "textures": {"_BaseMap": {"texture": "Coast/ShopsOliveLeavesCards"}},
        "colors": {"_BaseColor": [0.86, 0.9, 0.82, 1]},
        "floats": {"_Smoothness": 0.18, "_Cutoff": 0.42, "_Cull": 0},
    },
}


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")


def main():
    draw = Draw(20240611)
    blocks = corner_plots() + shore_rows(draw)
    # The parcel loop flushes a band whenever the band changes: build south to north.
    blocks.sort(key=lambda b: (b["core"][1], b["core"][0]))
    write("assets/Coast/GwanganBlocks.json", {"buildings": blocks, **shore_roads()})

    millak_path = "assets/Coast/MillakApproach.json"
    with open(millak_path, encoding="utf-8") as f:
        approach = json.load(f)
    curve = approach["curve"]
    millak = millak_buildings(Draw(771203))
    with open(millak_path, "w", encoding="utf-8") as f:
        # The curve keeps the layout its own generator gives it.
        json.dump({"curve": curve, "buildings": millak, "roads": millak_roads()}, f, indent=1)
        f.write("\n")

    write("assets/Coast/GwanganGeo.json", gwangan_geo(blocks, millak, Draw(5551)))
    write("assets/Jongno/JongnoGeo.json", jongno_geo())

    gw = manifest(gwangan_sign_keys(), GWANGAN_SHOPS, [], [])
    write("assets/Coast/GwanganSigns.json", names_of(gw, GWANGAN_SHOPS, [], [], GWANGAN_STREETS))
    jn = manifest(jongno_sign_keys(), [], JONGNO_FRONTS, JONGNO_HANOK)
    write("assets/Jongno/Signs.json", names_of(jn, [], JONGNO_FRONTS, JONGNO_HANOK, JONGNO_STREETS))

    for name, material in MATERIALS.items():
        write("assets/Coast/%s.json" % name, material)


if __name__ == "__main__":
    main()
