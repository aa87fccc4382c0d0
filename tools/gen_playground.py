#!/usr/bin/env python3
"""Writes scenes/playground.json: a small world that shows the snake off. Water, a grass
patch with cover and its overlay, a rock area, a boar attack area that can be switched on,
a few scent marks (one permanent), the run state and the day banner, the camera following
the head, the HUD and the on-screen controls (from the player prefab).

Run it from the project root after changing it; the JSON it writes is committed.
"""
import json
import os

TILE = 10
HALF_TILES = 4  # ground of (2 * HALF_TILES) ^ 2 tiles around the origin


def obj(name, pos=None, comps=None, children=None, tag=None, active=None, scale=None, rotation=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = list(pos)
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def sprite(name, size, order=0, color=None):
    c = {"type": "SpriteRenderer", "sprite": name, "size": list(size), "sortingOrder": order}
    if color:
        c["color"] = color
    return c


def decoration(sprite_renderer):
    """Left out at the lowest graphics quality."""
    sprite_renderer["minQuality"] = 1
    return sprite_renderer


def circle(r, trigger=True, enabled=True, offset=None):
    c = {"type": "CircleCollider2D", "radius": r, "isTrigger": trigger}
    if not enabled:
        c["enabled"] = False
    if offset:
        c["offset"] = list(offset)
    return c


def box(size, trigger=True):
    return {"type": "BoxCollider2D", "size": list(size), "isTrigger": trigger}


def managers():
    return [
        obj("Run", comps=[{"type": "CoStuff", "Day": 1, "Daystuff": [0] * 200, "current": 0,
                           "cEnergy": 100, "End": False}]),
        obj("Settings", comps=[{"type": "SaveInfo", "Tut": False, "Change": 10}]),
        # The pause menu, its panels and the HUD's pause button.
        {"prefab": "pause", "name": "Pause"},
        {"prefab": "goals_panel", "name": "Goals"},
        obj("Spawner", comps=[{"type": "EnemySpawns"}]),
        obj("Audio", comps=[{"type": "AudioManager"}]),
    ]


def ground():
    tiles = []
    for ix in range(-HALF_TILES, HALF_TILES):
        for iy in range(-HALF_TILES, HALF_TILES):
            # One kind of tile: two kinds side by side show their square edges.
            kind = "ground_meadow"
            tiles.append(obj(f"Tile{ix}_{iy}", pos=(ix * TILE + TILE / 2, iy * TILE + TILE / 2),
                             comps=[sprite(kind, (TILE + 0.05, TILE + 0.05), -10)]))
    return obj("Ground", children=tiles)


def world():
    water = obj("Pond", pos=(12, 14), tag="Agua",
                comps=[sprite("water", (9, 7), -5), circle(3.2)])
    grass = obj("Grass", pos=(-12, 10), tag="Hide",
                comps=[sprite("grass", (7, 7), -4), circle(3.0), {"type": "GrassC", "grassc": "Overlay"}],
                children=[obj("Overlay", active=False, comps=[sprite("grass_overlay", (7, 7), 30)])])
    # A second patch overlapping the first: leaving one keeps the snake hidden in the other.
    grass2 = obj("Grass2", pos=(-8, 13), tag="Hide",
                 comps=[sprite("grass", (6, 6), -4), circle(2.5), {"type": "GrassC", "grassc": "Overlay"}],
                 children=[obj("Overlay", active=False, comps=[sprite("grass_overlay", (6, 6), 30)])])
    rock = obj("Rocks", pos=(14, -10), tag="Rock",
               comps=[sprite("rock", (6, 5), -3), box((5, 4))])
    boar_area = obj("BoarAttack", pos=(-14, -12), tag="BoarB", active=False,
                    comps=[sprite("scent_mark", (3, 3), -2, [0.9, 0.2, 0.2, 0.5]), circle(1.5)])
    burrow = obj("Burrow", pos=(0, -16), comps=[sprite("burrow", (3, 3), -3)])
    marks = []
    for i, (x, y) in enumerate([(3, 8), (4, 10), (5, 12), (6, 14)]):
        marks.append(obj(f"Mark{i}", pos=(x, y), scale=1,
                         comps=[sprite("scent_mark", (1.2, 1.2), 1, [1, 0.85, 0.6, 0.8]),
                                {"type": "Sniff", "sp": ".:SpriteRenderer", "test": i == 0}]))
    decor = [obj(f"Flower{i}", pos=p, comps=[decoration(sprite("flower", (1, 1), -6))])
             for i, p in enumerate([(-4, -6), (7, -3), (-16, 2), (18, 4), (2, 20)])]
    bushes = [obj(f"Bush{i}", pos=p, comps=[sprite("bush", (3, 3), -4)])
              for i, p in enumerate([(-20, -20), (22, -18), (-22, 18), (20, 22)])]
    return obj("World", children=[water, grass, grass2, rock, boar_area, burrow,
                                  obj("Scent", children=marks)] + decor + bushes)


def rect(anchor, pos, size):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": [0.5, 0.5], "anchoredPosition": list(pos), "sizeDelta": list(size)}


def text(s, size, color="#ffffff", enabled=True):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": "Center"}
    if not enabled:
        c["enabled"] = False
    return c


def overlay_ui():
    prompts = obj("Prompts", comps=[{"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 5},
                                    {"type": "CanvasScaler", "referenceResolution": [1280, 720],
                                     "matchWidthOrHeight": 1},
                                    {"type": "Csca", "cs": ".:CanvasScaler"}],
                  children=[
                      obj("PondPrompt", comps=[rect([0.5, 0.5], [0, 0], [300, 90]),
                                               {"type": "Text2Ws", "burrow": "Burrow:Text", "drink": "Drink:Text",
                                                "canvas": "..:Canvas", "Target": "/World/Pond"}],
                          children=[obj("Drink", comps=[rect([0.5, 0.5], [0, 60], [300, 40]),
                                                        text("Press interact to drink", 24, enabled=False)]),
                                    obj("Burrow", comps=[rect([0.5, 0.5], [0, 60], [300, 40]),
                                                         text("Press interact to rest", 24, enabled=False)])]),
                      obj("ScentLabel", comps=[rect([0.5, 0.5], [0, 0], [300, 60]),
                                               {"type": "Text2Ws", "burrow": "Label:Text", "drink": "Label:Text",
                                                "toot": True, "other": True, "canvas": "..:Canvas",
                                                "Target": "/World/Scent/Mark0"}],
                          children=[obj("Label", comps=[rect([0.5, 0.5], [0, 40], [300, 40]),
                                                        text("A trail of scent", 22, "#ffe0a0", enabled=False)])]),
                  ])
    banner = obj("Banner", comps=[{"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 6},
                                  {"type": "CanvasScaler", "referenceResolution": [1280, 720],
                                   "matchWidthOrHeight": 1},
                                  {"type": "Csca", "cs": ".:CanvasScaler"}],
                 children=[obj("DayBanner", comps=[rect([0.5, 1], [0, -130], [260, 70]),
                                                   {"type": "Image", "sprite": "banner"},
                                                   {"type": "Day", "anim": ".:Animator", "DNum": "Number:Text"},
                                                   {"type": "Animator", "clips": [
                                                       {"name": "nightfall", "bool": "change", "trigger": True, "length": 1.0,
                                                        "tracks": [{"path": "", "property": "scale",
                                                                    "keys": [[0, 1], [0.3, 1.3], [1.0, 1]]}]}]}],
                               children=[obj("Label", comps=[rect([0.5, 0.5], [-30, 4], [120, 50]),
                                                             text("Day", 30, "#4a2f14")]),
                                         obj("Number", comps=[rect([0.5, 0.5], [50, 4], [60, 50]),
                                                              text("1", 34, "#4a2f14")])])])
    return [prompts, banner]


def scene():
    objects = managers() + [ground(), world(), {"prefab": "player", "name": "Player"}] + overlay_ui()
    return {"comment": "Generated by tools/gen_playground.py", "objects": objects}


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "scenes", "playground.json")
    with open(out, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
    print("wrote", out)
