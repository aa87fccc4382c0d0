#!/usr/bin/env python3
"""Writes scenes/game.json, the map a twenty-day run is played in, and the world prefabs
it places (burrow entrances, eggs, scent points, the mate snake and her hearts, the audio
director).

The map is 400 x 400 units around the origin (x and y from -200 to 200), laid out as 25
regions of 80 x 80 in five rows of five, numbered 1 to 5 along the top row, left to right.
Each region has four corner markers and a region object; the region watch switches on
only the region objects around the snake, so what they carry (flowers and pebbles, the
stream's zone sound, hints) costs nothing far away. What must be seen from a
neighbouring region (water, grass, rocks, burrows, eggs, scent points) is placed in the
world, not in a region. Region decoration keeps 17 units inside its region's edges, so
the camera (32 x 18 units) never sees it come and go.

Beyond the map's edge is a band of hedge; behind the hedge are the out-of-bounds areas,
which put whatever reaches them back at one of eight return points inside the map. Just
inside the edge, `oobsupp` areas send creatures back and let the snake through.

Everything placed on land is kept clear of water, rocks and of every other trigger area:
areas that never move report to one another. The layout is drawn from a fixed seed, so
the file only changes when this script does. Run it from the project root after changing
it; the JSON it writes is committed.
"""
import copy
import math
import os
import random

from gen_days import BURROW_LIGHT, burrow_rules, eagle_instance
from gen_meadow import CLIP_LISTS, meadow_managers, pools, write
from gen_playground import box, circle, decoration, obj, overlay_ui, sprite

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PREFABS = os.path.join(ROOT, "scenes", "prefabs")

HALF = 200  # the map is [-HALF, HALF] in x and y
REGION = 80
ROWS = 5
SPAWN_POINTS = 136
DECOR_MARGIN = 17  # region decoration keeps this far inside its region's edges

rng = random.Random(11)


# ---------------------------------------------------------------- placement bookkeeping

class Land:
    """What is already on the map: blocking shapes (water, rocks) and trigger areas that
    must not overlap another static area."""

    def __init__(self):
        self.blocked = []  # (x, y, r): water and rocks, never stood on
        self.areas = []    # (x, y, r): static trigger areas

    def free(self, x, y, r, gap=0.5, areas=True):
        if abs(x) > HALF - 14 - r or abs(y) > HALF - 14 - r:
            return False
        for bx, by, br in self.blocked:
            if math.hypot(x - bx, y - by) < r + br + gap:
                return False
        if areas:
            for ax, ay, ar in self.areas:
                if math.hypot(x - ax, y - ay) < r + ar + gap:
                    return False
        return True

    def find(self, r, near=None, spread=None, tries=400, gap=0.5):
        for _ in range(tries):
            if near is None:
                x, y = rng.uniform(-HALF, HALF), rng.uniform(-HALF, HALF)
            else:
                a = rng.uniform(0, 2 * math.pi)
                d = rng.uniform(0, spread)
                x, y = near[0] + d * math.cos(a), near[1] + d * math.sin(a)
            if self.free(x, y, r, gap):
                return round(x, 2), round(y, 2)
        return None


land = Land()


def region_of(x, y):
    """Region number (1 to 25) of a point of the map."""
    c = min(ROWS - 1, max(0, int((x + HALF) // REGION)))
    r = min(ROWS - 1, max(0, int((HALF - y) // REGION)))
    return r * ROWS + c + 1


def region_box(k):
    r, c = divmod(k - 1, ROWS)
    left = -HALF + c * REGION
    top = HALF - r * REGION
    return left, left + REGION, top - REGION, top  # left, right, bottom, top


# ---------------------------------------------------------------- prefabs

def burrow_hole():
    # The trigger area is where the snake can go down; the burrow's rules ride on it.
    rules, kids, anim = burrow_rules(rest=(0, 1.9), tree=False)
    return obj("BurrowHole", comps=[sprite("burrow", (3.2, 3.2), -3), anim],
               children=[obj("Entrance", comps=[circle(1.2), rules])] + kids)


def burrow_tree():
    rules, kids, anim = burrow_rules(rest=(0, 1.7), tree=True)
    return obj("BurrowTree", comps=[sprite("tree_burrow", (6, 6), -3), anim],
               children=[obj("Entrance", pos=(0, -0.4), comps=[circle(1.4), rules])] + kids)


def egg():
    return obj("Egg", comps=[sprite("egg", (0.9, 0.9), 1), circle(0.45), {"type": "Egg"}])


def scent_point(kind):
    """A scent point and its marker, hidden until the scent view shows it."""
    return obj("ScentPoint" if kind == "SPoint" else "ScentPoint1",
               comps=[circle(0.6), {"type": kind, "sp": "Marker", "sps": "Marker:SpriteRenderer"}],
               children=[obj("Marker", active=False,
                             comps=[dict(sprite("scent_point", (1.1, 1.1) if kind == "SPoint" else (0.8, 0.8), 5,
                                                None if kind == "SPoint" else [0.75, 0.9, 1.0, 0.9]),
                                         enabled=False)])])


def hearts():
    """Hearts that rise and fade over the pair, then switch themselves off."""
    kids = []
    tracks = []
    for i, (x, y) in enumerate([(-1.2, 0.2), (0, 0.8), (1.2, 0.1), (-0.6, -0.6), (0.7, -0.5)]):
        n = f"Heart{i}"
        kids.append(obj(n, pos=(x, y), comps=[sprite("heart", (0.9, 0.9), 25)]))
        tracks += [
            {"path": n, "property": "position", "keys": [[0, [x, y]], [2.5, [x * 1.4, y + 3]]]},
            {"path": n, "component": "SpriteRenderer", "field": "color",
             "keys": [[0, [1, 1, 1, 1]], [1.5, [1, 1, 1, 1]], [2.5, [1, 1, 1, 0]]]},
            {"path": n, "property": "active", "keys": [[0, True], [2.5, False]]},
        ]
    return obj("Hearts", comps=[{"type": "Animator", "clips": [
        {"name": "rise", "bool": "", "length": 2.5, "tracks": tracks}]}], children=kids)


MATE_SEGMENTS = 12


def mate():
    """A whole mate snake: her head with its wander and mating rules, her trigger area
    with the prompt, the mating animation's holder and her body segments, which follow
    her head the way the player's body follows his. During mating the holder turns four
    times in twenty seconds; her head sits half a unit to one side of its centre and the
    player's head, held at her mate point, half a unit to the other, so the two heads
    circle together."""
    mating_clip = {"name": "circle", "bool": "", "loop": False, "length": 20, "tracks": [
        {"path": "..", "property": "rotation", "keys": [[0, 0], [20, -1440]]},
        {"path": "../Coil", "component": "SpriteRenderer", "field": "enabled", "keys": [[0, True]]},
        {"path": "../Coil", "property": "scale", "keys": [[0, 0.6], [1.0, 1.0], [19, 1.0], [20, 0.6]]},
    ]}
    holder = obj("HanimT", children=[
        obj("Hanim", pos=(-0.55, 0), comps=[{"type": "Animator", "enabled": False, "clips": [mating_clip]}]),
        obj("Coil", comps=[dict(sprite("mating_coil", (4.5, 4.5), 1, [1, 1, 1, 0.55]), enabled=False)]),
    ])
    prompt = obj("Prompt", pos=(0, 0), active=False, children=[
        obj("Pad", pos=(0, 2.2), comps=[sprite("button_round", (1.6, 1.6), 26, [1, 1, 1, 0.9])]),
        obj("Icon", pos=(0, 2.2), comps=[sprite("icon_interact", (1.0, 1.0), 27)]),
        obj("Heart", pos=(0.9, 2.9), comps=[sprite("heart", (0.7, 0.7), 27)]),
    ])
    area = obj("Area", comps=[
        circle(3.0),
        {"type": "MatingInitiate", "sh1": "..:SnekHead1", "matepoint": "MatePoint", "mater": "Prompt"},
    ], children=[obj("MatePoint", pos=(1.1, 0)), prompt])
    head = obj("Head", tag="Mate", comps=[
        {"type": "SnekHead1", "fSpeed": 6, "Hanim": "HanimT/Hanim:Animator", "mi": "Area:MatingInitiate",
         "HanimT": "HanimT", "hanimg": "HanimT/Coil", "hearta": "prefab:hearts", "wholesnake": ".."},
        sprite("mate_head", (1.35, 1.35), 3),
        circle(0.5),
    ], children=[area, holder])
    segs = []
    leader = "../Head"
    for i in range(MATE_SEGMENTS):
        last = i == MATE_SEGMENTS - 1
        scale = 1.0 - max(0, i - (MATE_SEGMENTS - 5)) * 0.1
        segs.append(obj(f"Body{i + 1}", pos=(0, -0.9 - 0.5 * i), scale=[scale, 1.0, 1.0], tag="Mate", comps=[
            {"type": "SnekBody1", "goLeader": leader, "first": i == 0},
            sprite("mate_tail" if last else "mate_body", (1.0, 1.0), 2),
        ]))
        leader = f"../Body{i + 1}"
    return obj("Mate", children=[head] + segs)


def audio_director():
    """Every shared sound source and clip list of the game scene, on one prefab. The
    music starts by itself (AudioChoose) and loops."""
    fields = {}
    kids = []

    def src(name, clip, loop=False, volume=1.0, extra=None):
        comps = [{"type": "AudioSource", "clip": clip, "loop": loop, "volume": volume}]
        if extra:
            comps.append(extra)
        kids.append(obj(name, comps=comps))
        return name + ":AudioSource"

    for k in ["Mouse", "Birb", "Boar", "Fox", "Bun"]:
        fields[k + "As"] = [src(f"{k}As{i}", None) for i in range(3)]
    fields["BeeAs"] = [src(f"BeeAs{i}", f"bee_hum_{i + 1}", loop=True, volume=0.5) for i in range(3)]
    fields.update({
        "ConstrictS": src("Constrict", "constrict"),
        "EggAs": src("Egg", "egg_eat"),
        "Qte": src("Prompts", None),
        "PointAs": src("Points", None, volume=0.8),
        "loveAs": src("Love", "love"),
        "ButtonsAs": src("Buttons", "button_click"),
        "WindAs": src("Wind", "wind_gust", volume=0.7),
        "BrAs": src("Brook", "ambient_brook", volume=0.6),
        "CrAs": src("Crickets", "ambient_crickets", volume=0.6),
        "BarrAs": src("Burrow", "burrow_enter"),
        "AchAs": src("Achievement", "achievement"),
        "MusicAs": src("Music", "music_loop", loop=True, volume=0.45, extra={"type": "AudioChoose", "As": ".:AudioSource"}),
    })
    fields.update(CLIP_LISTS)
    comp = {"type": "AudioManager"}
    comp.update(fields)
    return obj("Audio", comps=[comp], children=kids)


PREFAB_DOCS = {
    "burrow_hole": burrow_hole,
    "burrow_tree": burrow_tree,
    "egg": egg,
    "scent_point": lambda: scent_point("SPoint"),
    "scent_point_plain": lambda: scent_point("SPoint1"),
    "hearts": hearts,
    "mate": mate,
    "audio_director": audio_director,
}


# ---------------------------------------------------------------- the scene

def managers():
    """The run state, pause menu and goals as the small scenes have them; the spawner
    and the audio director of the game scene are its own."""
    return [m for m in meadow_managers() if m["name"] not in ("Spawner", "Audio")]


def singletons():
    """SCENE-WIDE SINGLETONS. One prefab instance per line: the one object of its kind in
    the game scene. Add new scene-wide pieces here."""
    return [
        {"prefab": "audio_director", "name": "Audio"},
        {"prefab": "player", "name": "Player"},
        {"prefab": "ads", "name": "Ads"},
        {"prefab": "night_light", "name": "NightLight"},
        eagle_instance(),
    ]


def ground():
    tile = 20
    tiles = []
    for ix in range(-12, 12):
        for iy in range(-12, 12):
            tiles.append(obj(f"T{ix}_{iy}", pos=(ix * tile + tile / 2, iy * tile + tile / 2),
                             comps=[sprite("ground_meadow", (tile + 0.05, tile + 0.05), -10)]))
    return obj("Ground", children=tiles)


# Ponds: (x, y, radius of the water area). The stream runs from the north-west pond
# down to the big pond south-east of the middle.
PONDS = [(-150, 150, 7), (-20, 30, 5), (120, 140, 6), (160, 20, 5), (-120, -20, 6), (60, -60, 8),
         (-60, -140, 6), (140, -150, 7), (20, 160, 4.5), (-170, 60, 4.5), (90, 60, 4), (-30, -80, 4.5),
         (40, -170, 4), (-100, 100, 4), (170, -80, 4.5)]


def stream_points():
    pts = []
    x0, y0, x1, y1 = -146, 143, 54, -54
    n = 120
    for i in range(n + 1):
        t = i / n
        x = x0 + (x1 - x0) * t + 18 * math.sin(t * math.pi * 3)
        y = y0 + (y1 - y0) * t + 10 * math.sin(t * math.pi * 5)
        pts.append((round(x, 2), round(y, 2)))
    return pts


def water():
    kids = []
    for i, (x, y, r) in enumerate(PONDS):
        kids.append(obj(f"Pond{i}", pos=(x, y), tag="Agua",
                        comps=[sprite("water", (r * 2.8, r * 2.3), -5), circle(r)]))
        land.blocked.append((x, y, r + 1.5))
    pts = stream_points()
    for i, (x, y) in enumerate(pts):
        # Lengths of bank under lengths of water, each turned along the stream: drawn in
        # two layers, the overlapping lengths read as one stream. Each is a water area.
        nx, ny = pts[min(i + 1, len(pts) - 1)]
        px, py = pts[max(i - 1, 0)]
        angle = round(math.degrees(math.atan2(ny - py, nx - px)), 1)
        kids.append(obj(f"Stream{i}", pos=(x, y), tag="Agua", rotation=angle,
                        comps=[sprite("stream", (6.4, 3.4), -6, [0.30, 0.61, 0.80, 1]), circle(1.8)],
                        children=[obj("Bank", comps=[sprite("stream", (7.4, 4.6), -7, [0.71, 0.65, 0.48, 1])])]))
        land.blocked.append((x, y, 3.2))
    return obj("Water", children=kids)


def rocks():
    kids = []
    for i in range(46):
        w, h = rng.uniform(4, 7), rng.uniform(3.5, 6)
        at = land.find(max(w, h) / 2 + 0.5, gap=2)
        if not at:
            continue
        kids.append(obj(f"Rock{i}", pos=at, tag="Rock", rotation=rng.choice([0, 0, 15, -20, 30]),
                        comps=[sprite("rock", (w + 1, h + 1), -3), box((w * 0.85, h * 0.85))]))
        land.blocked.append((at[0], at[1], math.hypot(w, h) / 2 + 0.5))
    return obj("Rocks", children=kids)


def grass():
    """Tall grass on a jittered grid: from anywhere on the map, cover is a few seconds'
    crawl away."""
    kids = []
    step = 22
    n = 0
    for gx in range(-HALF + step // 2, HALF, step):
        for gy in range(-HALF + step // 2, HALF, step):
            r = rng.uniform(2.6, 3.8)
            at = land.find(r, near=(gx, gy), spread=7, gap=1)
            if not at:
                continue
            kids.append(obj(f"Grass{n}", pos=at, tag="Hide",
                            comps=[sprite("grass", (r * 2.3, r * 2.3), -4), circle(r),
                                   {"type": "GrassC", "grassc": "Overlay"}],
                            children=[obj("Overlay", active=False,
                                          comps=[sprite("grass_overlay", (r * 2.3, r * 2.3), 30)])]))
            land.areas.append((at[0], at[1], r))
            n += 1
    return obj("Grass", children=kids)


def bushes():
    kids = []
    for i in range(120):
        at = land.find(1.6, gap=0.5)
        if at:
            kids.append(obj(f"Bush{i}", pos=at, comps=[sprite("bush", (3.2, 3.2), -2)]))
    return obj("Bushes", children=kids)


def border():
    """A hedge the eye reads as the edge: out-of-bounds hedge tiles from the edge
    outwards, and a row of bushes along the inside."""
    kids = []
    tile = 20
    n = 0
    for ix in range(-12, 12):
        for iy in range(-12, 12):
            cx, cy = ix * tile + tile / 2, iy * tile + tile / 2
            if max(abs(cx), abs(cy)) > HALF:
                kids.append(obj(f"Hedge{n}", pos=(cx, cy), comps=[sprite("out_of_bounds", (tile + 0.05, tile + 0.05), -1)]))
                n += 1
    # The ragged inner edge: large bushes overlapping the hedge line.
    m = 0
    for side in range(4):
        for t in range(-HALF, HALF + 1, 5):
            j = rng.uniform(-1.5, 1.5)
            e = HALF + 1 + j
            x, y = [(t, e), (t, -e), (e, t), (-e, t)][side]
            kids.append(obj(f"Edge{m}", pos=(x, y), rotation=rng.randint(0, 359),
                            comps=[sprite("bush", (rng.uniform(5, 7),) * 2, -1)]))
            m += 1
    return obj("Border", children=kids)


RETURN_POINTS = [(-120, 120), (0, 140), (120, 100), (140, 0), (110, -110), (0, -120), (-130, -100), (-140, 10)]


def bounds():
    """The out-of-bounds areas behind the hedge, their return points, and the areas
    just inside the edge that send creatures back."""
    points = []
    for i, p in enumerate(RETURN_POINTS):
        at = land.find(1.0, near=p, spread=6)
        points.append(obj(f"Return{i}", pos=at))
        land.areas.append((at[0], at[1], 1.5))
    yo = [f"/Bounds/Returns/Return{i}" for i in range(8)]
    far, depth = HALF + 2, 40
    span = 2 * (far + depth)
    areas = [
        ("North", (0, far + depth / 2), (span, depth)),
        ("South", (0, -far - depth / 2), (span, depth)),
        ("East", (far + depth / 2, 0), (depth, 2 * far - 1)),
        ("West", (-far - depth / 2, 0), (depth, 2 * far - 1)),
    ]
    oob = [obj(f"OoB{name}", pos=p, comps=[box(s), {"type": "OoB", "yo": yo}]) for name, p, s in areas]
    inner, band = HALF - 10, 9
    supp_areas = [
        ("North", (0, inner + band / 2), (2 * HALF - 1, band)),
        ("South", (0, -inner - band / 2), (2 * HALF - 1, band)),
        ("East", (inner + band / 2, 0), (band, 2 * inner - 1)),
        ("West", (-inner - band / 2, 0), (band, 2 * inner - 1)),
    ]
    supp = [obj(f"Keep{name}", pos=p, comps=[box(s), {"type": "oobsupp", "outob": f"/Bounds/OoB{name}:OoB"}])
            for name, p, s in supp_areas]
    return obj("Bounds", children=[obj("Returns", children=points)] + oob + supp)


def burrows():
    """At least one entrance in every region, holes and hollow trees in turn."""
    kids = []
    spots = []
    for k in range(1, 26):
        left, right, bottom, top = region_box(k)
        cx, cy = (left + right) / 2, (bottom + top) / 2
        for j in range(2 if k in (1, 5, 13, 21, 25) else 1):
            at = None
            while not at or math.hypot(*at) < 12:  # not where the snake starts
                at = land.find(2.5, near=(cx + rng.uniform(-15, 15), cy + rng.uniform(-15, 15)), spread=20, gap=2)
            tree = (k + j) % 2 == 0
            kids.append({"prefab": "burrow_tree" if tree else "burrow_hole",
                         "name": f"{'Tree' if tree else 'Hole'}{len(kids)}", "position": list(at),
                         "overrides": BURROW_LIGHT})
            land.areas.append((at[0], at[1], 3.0))
            spots.append(at)
    return obj("Burrows", children=kids), spots


def nests():
    """Clutches of eggs, one to three nests per region away from the middle."""
    kids = []
    spots = []
    n = 0
    for k in range(1, 26):
        left, right, bottom, top = region_box(k)
        for _ in range(1 if k == 13 else 2 if k % 3 else 3):
            c = land.find(3.5, near=(rng.uniform(left + 12, right - 12), rng.uniform(bottom + 12, top - 12)),
                          spread=10, gap=2)
            if not c:
                continue
            nest = [obj("Straw", comps=[sprite("shadow", (3.4, 3.0), -2, [0.55, 0.4, 0.2, 0.55])])]
            for e in range(rng.randint(3, 5)):
                a = e * 2 * math.pi / 5 + rng.uniform(-0.3, 0.3)
                nest.append({"prefab": "egg", "name": f"Egg{e}",
                             "position": [round(1.0 * math.cos(a), 2), round(1.0 * math.sin(a), 2)]})
                n += 1
            kids.append(obj(f"Nest{len(kids)}", pos=c, children=nest))
            land.areas.append((c[0], c[1], 2.2))
            spots.append(c)
    return obj("Nests", children=kids), spots, n


def trail(start, goal, step=2.4):
    """Points from start towards goal along a gentle curve, stopping short of it."""
    (x0, y0), (x1, y1) = start, goal
    d = math.hypot(x1 - x0, y1 - y0)
    n = max(2, int((d - 4) / step))
    bend = rng.uniform(-0.25, 0.25) * d
    nx, ny = -(y1 - y0) / d, (x1 - x0) / d
    pts = []
    for i in range(n):
        t = i / n
        s = math.sin(t * math.pi) * bend
        pts.append((x0 + (x1 - x0) * t + nx * s, y0 + (y1 - y0) * t + ny * s))
    return pts


def scent_trails(goals):
    """Trails of scent points that lead somewhere: to a pond, a nest or a burrow. Points
    that would fall in water, in a rock or on another area are left out."""
    kids = []
    total = 0
    t = 0
    while total < 1300:
        goal = rng.choice(goals)
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(30, 55)
        start = (goal[0] + d * math.cos(a), goal[1] + d * math.sin(a))
        if not land.free(start[0], start[1], 0.6):
            continue
        pts = []
        for x, y in trail(start, goal):
            if land.free(x, y, 0.6, gap=0.3):
                pts.append({"prefab": "scent_point", "name": f"P{len(pts)}", "position": [round(x, 2), round(y, 2)]})
                land.areas.append((x, y, 0.6))
        if len(pts) < 6:
            continue
        kids.append(obj(f"Trail{t}", children=pts))
        total += len(pts)
        t += 1
    plain = []
    for i in range(24):
        at = land.find(0.6, gap=0.3)
        plain.append({"prefab": "scent_point_plain", "name": f"Q{i}", "position": list(at)})
        land.areas.append((at[0], at[1], 0.6))
    return obj("Scent", children=kids + [obj("Faint", children=plain)]), total


def spawner():
    """The spawner and its 136 spawn points, on open land across the whole map."""
    points = []
    for i in range(SPAWN_POINTS):
        # Spread: the first 125 are five per region, the rest anywhere.
        if i < 125:
            left, right, bottom, top = region_box(i // 5 + 1)
            at = None
            while not at:
                at = land.find(1.2, near=(rng.uniform(left + 8, right - 8), rng.uniform(bottom + 8, top - 8)),
                               spread=6, gap=0.5)
        else:
            at = land.find(1.2, gap=0.5)
        points.append(obj(f"P{i}", pos=at))
    return obj("Spawner", comps=[{
        "type": "EnemySpawns",
        "spawns": [f"/Spawner/Points/P{i}" for i in range(SPAWN_POINTS)],
        # Counted: prey and a predator. Birds and foxes are placed in the map instead.
        "enemy": ["prefab:mouse", "prefab:bunny", "prefab:boar"],
        "Nenemy": ["prefab:butterfly", "prefab:butterfly_blue", "prefab:bee", "prefab:lizard", "prefab:butterfly"],
    }], children=[obj("Points", children=points)])


def wildlife():
    """Kinds the spawner does not make, asleep at their anchors across the map."""
    kids = []
    for kind, count in (("bird", 24), ("fox", 8)):
        for i in range(count):
            at = land.find(1.0, gap=0.5)
            if kind == "fox":
                # Foxes keep away from where the snake starts.
                while math.hypot(*at) < 60:
                    at = land.find(1.0, gap=0.5)
            kids.append({"prefab": kind, "name": f"{kind.capitalize()}{i}", "position": list(at)})
    return obj("Wildlife", children=kids)


MATE_SPOTS = [(26, 34), (-70, 60), (80, -30), (-40, -90)]


def mates():
    kids = []
    for i, p in enumerate(MATE_SPOTS):
        at = land.find(3.0, near=p, spread=8, gap=0.5)
        kids.append({"prefab": "mate", "name": f"Mate{i + 1}", "position": list(at), "active": False})
    return obj("Mates", children=kids)


def hints():
    """Hints of the zones, on a canvas of their own; each is shown while the snake's
    hint collider (tag "Clus") is inside a zone that names it."""
    def hint(name, s):
        return obj(name, active=False, comps=[
            {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0.5],
             "anchoredPosition": [0, 150], "sizeDelta": [640, 44]},
            {"type": "Text", "text": s, "fontSize": 26, "color": "#fff4c8", "alignment": "Center"}])
    return obj("Hints", comps=[{"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 7},
                               {"type": "CanvasScaler", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
                               {"type": "Csca", "cs": ".:CanvasScaler"}],
               children=[hint("Nest", "A nest: bite the eggs to eat them"),
                         hint("Stream", "The stream: press interact at the water to drink"),
                         hint("Burrow", "A burrow: rest here to end the day")])


def prompts():
    """The drink and burrow prompts of the small scenes, over the snake's head (the
    water is everywhere here), and the day banner."""
    shown, banner = copy.deepcopy(overlay_ui())
    shown["children"] = [c for c in shown["children"] if c["name"] == "PondPrompt"]
    shown["children"][0]["name"] = "HeadPrompt"
    shown["children"][0]["components"][1]["Target"] = "/Player/Snake/Head"
    return [shown, banner]


def regions(nest_spots, burrow_spots):
    """The 25 region objects, inactive until the region watch finds the snake in them,
    and their corner markers."""
    objs, markers = [], []
    stream = stream_points()
    for k in range(1, 26):
        left, right, bottom, top = region_box(k)
        cx, cy = (left + right) / 2, (bottom + top) / 2
        kids = []
        lo_x, hi_x = left + DECOR_MARGIN, right - DECOR_MARGIN
        lo_y, hi_y = bottom + DECOR_MARGIN, top - DECOR_MARGIN
        for i in range(28):
            x, y = rng.uniform(lo_x, hi_x), rng.uniform(lo_y, hi_y)
            if not land.free(x, y, 0.6, areas=False):
                continue
            if i % 4 == 3:
                kids.append(obj(f"Pebbles{i}", pos=(round(x, 2), round(y, 2)), rotation=rng.randint(0, 359),
                                comps=[decoration(sprite("rock", (1.3, 1.1), -7, [0.85, 0.85, 0.8, 1]))]))
            else:
                kids.append(obj(f"Flower{i}", pos=(round(x, 2), round(y, 2)),
                                comps=[decoration(sprite("flower", (rng.uniform(0.8, 1.2),) * 2, -6))]))

        def inside(p, r):
            return lo_x + r < p[0] < hi_x - r and lo_y + r < p[1] < hi_y - r

        # The stream's sound, heard while the snake is by it (zones lie inside the region
        # so the snake is out of them before the region is switched off).
        for i, p in enumerate(stream[::6]):
            if inside(p, 8):
                kids.append(obj(f"Brook{i}", pos=p, comps=[
                    circle(8), {"type": "Pong", "As": ".:AudioSource"},
                    {"type": "AudioSource", "clip": "ambient_brook", "loop": True, "volume": 0.5}]))
        for i, p in enumerate(nest_spots):
            if inside(p, 0):
                kids.append(obj(f"NestHint{i}", pos=p, comps=[circle(4.5), {"type": "CTe", "stuff": "/Hints/Nest"}]))
        for i, p in enumerate(burrow_spots):
            if inside(p, 0):
                kids.append(obj(f"BurrowHint{i}", pos=p, comps=[circle(4.5), {"type": "CTe", "stuff": "/Hints/Burrow"}]))
        objs.append(obj(f"Region{k}", active=False, children=kids))
        markers.append(obj(f"R{k}", children=[
            obj("Top", pos=(cx, top)), obj("Bottom", pos=(cx, bottom)),
            obj("Right", pos=(right, cy)), obj("Left", pos=(left, cy))]))
    watch = {"type": "AEnemies",
             "squares": [f"/Regions/Region{k}" for k in range(1, 26)],
             "ladySnake": [f"/Mates/Mate{i + 1}" for i in range(4)],
             "snekked": [False] * 4}
    for k in range(1, 26):
        watch[f"square{k}"] = [f"/Regions/Markers/R{k}/{e}" for e in ("Top", "Bottom", "Right", "Left")]
    return obj("Regions", comps=[watch], children=objs + [obj("Markers", children=markers)])


def scene():
    # Order of placement matters: water and rocks first, then the areas that must keep
    # clear of them and of each other.
    w = water()
    r = rocks()
    b = bounds()
    bur, burrow_spots = burrows()
    nst, nest_spots, eggs = nests()
    g = grass()
    goals = [(x, y) for x, y, _ in PONDS] + nest_spots + burrow_spots
    sc, points = scent_trails(goals)
    sp = spawner()
    wl = wildlife()
    ms = mates()
    bu = bushes()
    reg = regions(nest_spots, burrow_spots)
    assert eggs >= 80, eggs
    assert points >= 1164, points
    objects = (managers() + [sp] + singletons() +
               [ground(), w, r, g, bu, border(), b, bur, nst, sc, reg, pools(), wl, ms, hints()] + prompts())
    return {"comment": f"Generated by tools/gen_game.py: {eggs} eggs, {points} scent points", "objects": objects}


if __name__ == "__main__":
    for name, make in PREFAB_DOCS.items():
        write(os.path.join(PREFABS, name + ".json"), make())
    write(os.path.join(ROOT, "scenes", "game.json"), scene())
