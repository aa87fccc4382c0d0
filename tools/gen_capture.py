#!/usr/bin/env python3
"""Writes the grab controller prefabs that catchable creatures carry as a child:
scenes/prefabs/grab_mouse.json (mice and birds) and scenes/prefabs/grab_bunny.json.

Each holds the controller with its trigger area, the latch points up, down, left and
right of the creature, the coil point, the prompts' spawn point and the four inactive
prompt templates (ring, arrow with its three pictures, the button anchor). The controller
keeps itself upright, so the latch points and prompts keep their places on screen however
the creature turns.

The creature that places the prefab names itself as the controller's `mouse` in an
override ({"path": "", "component": "EnemyGrabbedTest", "fields": {"mouse": "..:Mouse"}}),
since a prefab on its own has no parent to point at.

Run it from the project root after changing it; the JSON it writes is committed.
"""
import json
import os

DIRS = [("Up", 0), ("Down", 180), ("Left", 90), ("Right", 270)]


def prompt(direction, angle, family):
    suffix = "1" if family == "bunny" else ""
    return {
        "name": direction,
        "active": False,
        "rotation": angle,
        "components": [
            {
                "type": f"{direction}ArrowQTE{suffix}",
                "circle": "Ring",
                "circleo": "Ring:SpriteRenderer",
                "arrow": ["arrow", "arrow_pass", "arrow_fail"],
                "sp": ".:SpriteRenderer",
                "circp": "Anchor",
            },
            {"type": "SpriteRenderer", "sprite": "arrow", "sortingOrder": 41, "size": [0.8, 0.8]},
            # The window's band and pulse, and the note on a failure: readable without
            # telling green from red.
            {"type": "PromptCue", "window": "Window:SpriteRenderer"},
        ],
        "children": [
            # The shrinking ring is drawn over the arrow, so it is never hidden by it.
            {"name": "Ring", "scale": 1.5,
             "components": [{"type": "SpriteRenderer", "sprite": "prompt_ring", "sortingOrder": 42,
                             "size": [1.3, 1.3]}]},
            {"name": "Window",
             "components": [{"type": "SpriteRenderer", "sprite": "prompt_window", "sortingOrder": 39,
                             "size": [1.5, 1.5], "enabled": False}]},
            {"name": "Anchor"},
        ],
    }


def coil_picture():
    """The snake coiled around the prey, shown while a bunny is constricted."""
    import math

    segs = []
    n = 9
    for i in range(n):
        a = 2 * math.pi * i / n
        segs.append({
            "name": f"Coil{i}",
            "position": [round(0.75 * math.cos(a), 3), round(0.75 * math.sin(a), 3)],
            "rotation": round(math.degrees(a) + 180, 1),
            "components": [{"type": "SpriteRenderer", "sprite": "snake_body", "sortingOrder": 22,
                            "size": [0.7, 0.7]}],
        })
    return {"name": "Coiled", "active": False, "children": segs}


def grab(family):
    bunny = family == "bunny"
    controller = {
        "type": "EnemyGrabbedTest1" if bunny else "EnemyGrabbedTest",
        "cp": "Coil",
        "D": [f"Prompts/{d}" for d, _ in DIRS],
        "Dsp": ["Spawn"] * 4,
        "arrowholder": [None] * 5,
        "udlr": [f"Latch/{d}" for d, _ in DIRS],
    }
    children = [
        {"name": "Coil"},
        {"name": "Latch", "children": [
            {"name": "Up", "position": [0, 0.85]},
            {"name": "Down", "position": [0, -0.85]},
            {"name": "Left", "position": [-0.85, 0]},
            {"name": "Right", "position": [0.85, 0]},
        ]},
        {"name": "Spawn", "position": [0, 1.9]},
        {"name": "Prompts", "children": [prompt(d, a, family) for d, a in DIRS]},
    ]
    comps = [{"type": "CircleCollider2D", "isTrigger": True, "radius": 0.8}, controller]
    if bunny:
        controller["anim"] = ".:Animator"
        controller["ohead"] = "Coiled"
        comps.append({"type": "Animator", "clips": [
            {"name": "coil", "bool": "Y", "length": 0.25, "tracks": [
                {"path": "Coil", "property": "scale", "keys": [[0, 1.3], [0.25, 1]]}]}]})
        children.append(coil_picture())
    return {"name": "Grab", "components": comps, "children": children}


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for family in ("mouse", "bunny"):
        out = os.path.join(root, "scenes", "prefabs", f"grab_{family}.json")
        with open(out, "w") as f:
            json.dump(grab(family), f, indent=1)
            f.write("\n")
        print("wrote", out)
