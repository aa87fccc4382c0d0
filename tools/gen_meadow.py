#!/usr/bin/env python3
"""Writes the creature prefabs, the scent-mark prefabs and scenes/meadow.json.

The meadow is the playground (the same managers, ground, water, grass, rocks, player
and HUD, taken from gen_playground.py) with creatures: a few of each kind asleep at their
sleep anchors, some within the first view of the snake and some far from it, the five
scent-mark pools, and an audio director wired with three sound sources per kind.

Every creature prefab has its sleep anchor as the root and the creature as its child:
the creature switches itself off before its first frame, and an anchor inside it would
never meet the view area again. The anchor rides on the creature while it is up.
Creatures carry no Rigidbody2D: a body would merge the riding anchor's trigger into the
creature's, and each change of the anchor's parent would end and restart its contact
with the view area.

Run it from the project root after changing it; the JSON it writes is committed.
"""
import copy
import json
import os

import gen_playground
from gen_playground import circle, managers, obj, overlay_ui, sprite, world

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PREFABS = os.path.join(ROOT, "scenes", "prefabs")

# Scent marks, one prefab per pool: (prefab, pool class, marks made up front, colour).
SCENTS = [
    ("scent_mouse", "ObjectPooler", 16, [0.95, 0.85, 0.55, 0.85]),
    ("scent_bird", "ObjectPooler1", 10, [0.7, 0.85, 1.0, 0.85]),
    ("scent_bunny", "ObjectPooler2", 10, [1.0, 0.7, 0.8, 0.85]),
    ("scent_spare", "ObjectPooler3", 3, [0.8, 0.8, 0.8, 0.6]),
    ("scent_boar", "ObjectPooler4", 10, [0.95, 0.45, 0.3, 0.85]),
]


def scent_mark(name, colour):
    # Drawn only in the scent view: the mark's own frame tick switches the sprite.
    return {
        "name": name,
        "components": [
            {"type": "SpriteRenderer", "sprite": "scent_mark", "sortingOrder": 1, "size": [1.1, 1.1],
             "color": colour, "enabled": False},
            {"type": "Sniff", "sp": ".:SpriteRenderer"},
        ],
    }


def flipbook(name, bool_name, sprites, step=0.15):
    """A looping sprite swap while `bool_name` is set. Creatures animate their sprite
    only: their scale and rotation belong to the game's rules (the bird's size, facing)."""
    keys = [[round(i * step, 3), s] for i, s in enumerate(sprites)]
    return {"name": name, "bool": bool_name, "loop": True, "length": round(len(sprites) * step, 3),
            "tracks": [{"path": "", "component": "SpriteRenderer", "field": "sprite", "keys": keys}]}


def squash(name, bool_name, size, loop=False, length=0.5):
    w, h = size
    return {"name": name, "bool": bool_name, "loop": loop, "length": length,
            "tracks": [{"path": "", "component": "SpriteRenderer", "field": "size",
                        "keys": [[0, [w, h]], [length / 2, [w, round(h * 0.85, 3)]], [length, [w, h]]]}]}


def asleep(sprite_renderer):
    """A creature that sleeps from its first frame shows nothing until its anchor wakes it,
    as after every later put-to-sleep; the anchor's staying check also reads this."""
    sprite_renderer["enabled"] = False
    return sprite_renderer


def look(sprite_renderer, clips):
    """The creature's picture and its animator, on a child: the contact pass calls every
    component of an object whose collider touches something, and the creature's own
    object is touched all the time (by the view area, its anchor, its sight area)."""
    return {"name": "Look", "components": [sprite_renderer, {"type": "Animator", "clips": clips}]}


def pivot(ahead=2.0):
    # The heading pivot and the heading point ahead of it, which the creature walks to.
    return {"name": "CP", "children": [{"name": "LP", "position": [0, ahead]}]}


def sight(component, radius, field="moose", extra=None):
    c = {"type": component, field: "..:" + ("Boar" if component == "BSight1" else
                                            "Bun" if component == "BSight" else "Mouse")}
    if extra:
        c.update(extra)
    return {"name": "Sight", "components": [circle(radius), c]}


def anchor(name, flag, field, creature, radius=0.5):
    """The sleep anchor around a creature: it wakes it when the view area touches it."""
    return {
        "name": name,
        "components": [
            {"type": "EinScr", flag: True, field: creature["name"] + ":" + creature["components"][0]["type"]},
            circle(radius),
        ],
        "children": [creature],
    }


def grab(family):
    # The capture's grab controller, told which creature carries it.
    ctl = "EnemyGrabbedTest1" if family == "bunny" else "EnemyGrabbedTest"
    owner = "Bun" if family == "bunny" else "Mouse"
    return {"prefab": f"grab_{family}", "name": "Grab",
            "overrides": [{"path": "", "component": ctl, "fields": {"mouse": "..:" + owner}}]}


def mouse(bird=False):
    size = [0.9, 0.9]
    rest, run = ("bird", "bird_fly") if bird else ("mouse", "mouse_run")
    m = {
        "name": "Bird" if bird else "Mouse",
        "components": [
            {"type": "Mouse", "anim": "Look:Animator", "CP": "CP", "LP": "CP/LP", "moveSpeed": 6,
             "sp": "Look:SpriteRenderer", "hitbox": ".:BoxCollider2D", "bird": bird},
            # The body: a trigger at rest, solid during flight (the flight switches it).
            {"type": "BoxCollider2D", "isTrigger": True, "size": [0.5, 0.8]},
        ],
        "children": [look(asleep(sprite(rest, size, 2)),
                          [flipbook("walk", "IsMoving", [run, rest]), squash("peck", "Peck", size)]),
                     pivot(), sight("MSight", 4.5), grab("mouse")],
    }
    return anchor("BirdAnchor" if bird else "MouseAnchor", "m", "mouse", m)


def bunny():
    size = [1.3, 1.3]
    b = {
        "name": "Bunny",
        "components": [
            {"type": "Bun", "anim": "Look:Animator", "CP": "CP", "LP": "CP/LP", "moveSpeed": 6,
             "sp": "Look:SpriteRenderer"},
            {"type": "BoxCollider2D", "isTrigger": True, "size": [0.7, 1.0]},
        ],
        "children": [look(asleep(sprite("bunny", size, 2)),
                          [flipbook("hop", "IsMoving", ["bunny_run", "bunny"], 0.12)]),
                     pivot(), sight("BSight", 5), grab("bunny")],
    }
    return anchor("BunnyAnchor", "bn", "bun", b)


def boar(fox=False):
    size = [1.6, 1.6] if fox else [2.0, 2.0]
    reach = 1.3 if fox else 1.6
    name = "Fox" if fox else "Boar"
    b = {
        "name": name,
        "components": [
            {"type": "Boar", "anim": "Look:Animator", "CP": "CP", "LP": "CP/LP", "moveSpeed": 6,
             "sp": "Look:SpriteRenderer", "MeleeRange": reach, "fox": fox},
            {"type": "BoxCollider2D", "isTrigger": True, "size": [size[0] * 0.5, size[1] * 0.8]},
        ],
        "children": [
            # Made after the boar, so the animator sees the one-frame "Bite" in the frame it
            # is raised and the attack area takes part in that frame's contacts.
            look(asleep(sprite("fox" if fox else "boar", size, 4)), [
                squash("trot", "IsMoving", size, loop=True, length=0.4),
                {"name": "bite", "bool": "Bite", "length": 0.2, "tracks": [
                    {"path": "../Attack", "component": "CircleCollider2D", "field": "enabled",
                     "keys": [[0, True]]}]},
            ]),
            pivot(),
            sight("BSight1", 7 if fox else 6, "boar", {"nah": False}),
            # The tusks (teeth): what hurts the snake, switched on by the bite.
            {"name": "Attack", "tag": "BoarB", "position": [0, size[1] * 0.5],
             "components": [circle(0.6, enabled=False)]},
        ],
    }
    return anchor("FoxAnchor" if fox else "BoarAnchor", "bo", "boar", b, 0.7)


def butterfly(bee=False, blue=False):
    size = [0.5, 0.5] if bee else [0.7, 0.7]
    art = "bee" if bee else ("butterfly_blue" if blue else "butterfly")
    b = {
        "name": "Bee" if bee else "Butterfly",
        "components": [
            {"type": "Butterfly", "anim": ".:Animator", "CP": "CP", "LP": "CP/LP",
             "moveSpeed": 2.5 if bee else 1.5, "bee": bee, "sp": ".:SpriteRenderer"},
            sprite(art, size, 12),
            # Wings beating while it flies (an empty bool plays while the animator is on).
            {"type": "Animator", "clips": [
                {"name": "flap", "bool": "", "loop": True, "length": 0.3 if bee else 0.5,
                 "tracks": [{"path": "", "component": "SpriteRenderer", "field": "size",
                             "keys": [[0, size], [0.15 if bee else 0.25, [size[0] * 0.45, size[1]]],
                                      [0.3 if bee else 0.5, size]]}]}]},
        ],
        "children": [pivot(1.5)],
    }
    return anchor("BeeAnchor" if bee else "ButterflyAnchor", "npc", "npcs", b, 0.4)


def lizard():
    size = [1.0, 1.0]
    z = {
        "name": "Lizard",
        "components": [
            {"type": "Lizard", "anim": ".:Animator", "CP": "CP", "LP": "CP/LP", "moveSpeed": 1.5,
             "P": True, "I": False, "sp": ".:SpriteRenderer"},
            asleep(sprite("lizard", size, 1)),
            {"type": "Animator", "clips": [squash("scuttle", "IsMoving", size, loop=True, length=0.3)]},
        ],
        "children": [pivot(1.5)],
    }
    return anchor("LizardAnchor", "l", "liz", z, 0.4)


CREATURES = {
    "mouse": mouse(),
    "bird": mouse(bird=True),
    "bunny": bunny(),
    "boar": boar(),
    "fox": boar(fox=True),
    "butterfly": butterfly(),
    "butterfly_blue": butterfly(blue=True),
    "bee": butterfly(bee=True),
    "lizard": lizard(),
}

# Where the creatures sleep. The snake starts at the origin and glides to (0, 5); the
# view area then covers x -24..24, y -10..20. Boars and foxes sleep out of that view, so an
# idle snake is not run down in its first minute.
NEAR = [
    ("mouse", (13, 3)), ("mouse", (15, 7)), ("mouse", (12, 9)), ("mouse", (-14, -3)),
    ("mouse", (-4, -8)), ("mouse", (6, 18)),
    ("bird", (-12, 9)), ("bird", (-15, 14)), ("bird", (16, -6)),
    ("bunny", (9, -7)), ("bunny", (-10, 18)), ("bunny", (-17, 2)),
    ("butterfly", (3, 11)), ("butterfly_blue", (-6, 9)),
    ("bee", (6, 13)), ("bee", (-3, 15)),
    ("lizard", (5, 1)), ("lizard", (-5, 3)), ("lizard", (2, 9)),
]
FAR = [
    ("mouse", (50, 40)), ("mouse", (-55, -45)), ("mouse", (60, -5)),
    ("bird", (-45, 50)), ("bird", (40, -50)),
    ("bunny", (55, -40)), ("bunny", (-60, 10)),
    ("boar", (-50, 45)), ("boar", (50, -35)),
    ("fox", (-55, -30)), ("fox", (40, 55)),
    ("butterfly", (-50, 0)), ("bee", (0, 60)),
    ("lizard", (20, -50)),
]


# The director's clip lists, by field: the creatures' calls, the prompts, the pickups.
CLIP_LISTS = {
    "MouseSo": ["mouse_call", "mouse_eaten"],
    "BirbSo": ["bird_call", "bird_flee"],
    "BoarSo": ["boar_call", "boar_notice", "boar_attack"],
    "FoxSo": ["fox_notice", "fox_attack"],
    "BunSo": ["bunny_call"],
    "QteSo": ["prompt_fail", "prompt_pass"],
    "Pclipo": ["pickup_1", "pickup_2", "pickup_3", "pickup_4"],
}


def audio_director():
    """The playground's audio director, with the creatures' sound slots wired: three
    sources per kind and the clip lists their calls use."""
    kinds = ["Mouse", "Birb", "Boar", "Fox", "Bun", "Bee"]
    children = []
    fields = {}
    for k in kinds:
        names = []
        for i in range(3):
            n = f"{k}As{i}"
            src = {"type": "AudioSource", "clip": f"bee_hum_{i + 1}" if k == "Bee" else None,
                   "loop": k == "Bee", "volume": 0.6 if k == "Bee" else 1.0}
            children.append({"name": n, "components": [src]})
            names.append(n + ":AudioSource")
        fields[k + "As"] = names
    fields.update(CLIP_LISTS)
    return fields, children


def meadow_managers():
    ms = copy.deepcopy(managers())
    fields, children = audio_director()
    for m in ms:
        if m["name"] == "Audio":
            m["components"][0].update(fields)
            m["children"] = children
    return ms


def pools():
    return obj("Pools", children=[
        obj(prefab.replace("scent_", "").capitalize() + "Marks",
            comps=[{"type": cls, "objectToPool": "prefab:" + prefab, "amountToPool": n}])
        for prefab, cls, n, _ in SCENTS
    ])


def creatures():
    def place(kind, at, i):
        return {"prefab": kind, "name": f"{kind.capitalize()}{i}", "position": list(at)}

    near = [place(k, p, i) for i, (k, p) in enumerate(NEAR)]
    far = [place(k, p, i + len(NEAR)) for i, (k, p) in enumerate(FAR)]
    return obj("Creatures", children=near + far)


def ground():
    # The playground's ground, twice as wide each way, so that far creatures have room.
    keep = gen_playground.HALF_TILES
    gen_playground.HALF_TILES = 2 * keep
    try:
        return gen_playground.ground()
    finally:
        gen_playground.HALF_TILES = keep


def scene():
    objects = meadow_managers() + [ground(), world(), pools(), creatures(),
                                   {"prefab": "player", "name": "Player"}] + overlay_ui()
    return {"comment": "Generated by tools/gen_meadow.py", "objects": objects}


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print("wrote", path)


if __name__ == "__main__":
    for name, c in CREATURES.items():
        write(os.path.join(PREFABS, name + ".json"), c)
    for name, _, _, colour in SCENTS:
        write(os.path.join(PREFABS, name + ".json"), scent_mark(name, colour))
    write(os.path.join(ROOT, "scenes", "meadow.json"), scene())
