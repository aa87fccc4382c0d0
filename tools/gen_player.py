#!/usr/bin/env python3
"""Writes scenes/prefabs/player.json: the player's snake, its camera and its HUD with the
on-screen controls, wired to one another by relative references.

The prefab is generated because the body is a chain of near-identical segments and the
HUD a grid of anchored elements; the JSON it writes is committed and loaded like any
other prefab. Run it from the project root after changing it.
"""
import json
import os

SEGMENTS = 14
# The food runner's path: a point on the head, two on each of the first segments (ahead
# of the segment and on it) and one on each of the rest, 23 in all, head to tail.
FOOD_POINTS = 23
FOOD_DOUBLE = 8  # segments carrying two points
REF_W, REF_H = 1280, 720


def rect(anchor, pos, size, pivot=None):
    a = list(anchor)
    return {
        "type": "RectTransform",
        "anchorMin": a,
        "anchorMax": a,
        "pivot": list(pivot) if pivot else [0.5, 0.5],
        "anchoredPosition": list(pos),
        "sizeDelta": list(size),
    }


def stretch(a0, a1, size=(0, 0), pos=(0, 0)):
    return {
        "type": "RectTransform",
        "anchorMin": list(a0),
        "anchorMax": list(a1),
        "pivot": [0.5, 0.5],
        "anchoredPosition": list(pos),
        "sizeDelta": list(size),
    }


def image(sprite, color=None, fill=None):
    c = {"type": "Image", "sprite": sprite}
    if color:
        c["color"] = color
    if fill is not None:
        c["fillAmount"] = fill
    return c


def text(s, size, color="#ffffff", align="Center", enabled=True):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align}
    if not enabled:
        c["enabled"] = False
    return c


def sound(clip, loop=False, volume=1.0):
    return {"type": "AudioSource", "clip": clip, "loop": loop, "volume": volume}


def snake():
    head = {
        "name": "Head",
        "tag": "Sneek",
        "components": [
            {
                "type": "SnekHead",
                "LGo": "/Player/Markers/LGo",
                "RGo": "/Player/Markers/RGo",
                "joy": "/Player/HUD/Controls/Move:Joystick",
                "joySpr": "/Player/HUD/Controls/Sprint:Joystick",
                "bb": "/Player/Markers/BitePulse:ButtonBoi",
                "bb2": "/Player/Markers/InteractPulse:ButtonBoi2",
                "As": "Sounds/Crawl:AudioSource",
                "Br": "Sounds/Brush:AudioSource",
                "bites": "Sounds/Bite:AudioSource",
                "sp": ".:SpriteRenderer",
                "wholesnek": "..",
                "health": 100,
                "Death": "/Player/HUD/Death",
                "Lenergy": "/Player/HUD/LowEnergy",
                "HiddenT": "/Player/HUD/Hidden:Text",
                "anim": ".:Animator",
                "headN": "RockCollider:CircleCollider2D",
                "HeadG": "HeadCollider:CircleCollider2D",
                "toggle": True,
                "On": False,
                "Bub1": "/Player/Markers/Bub1",
                "Bub2": "/Player/Markers/Bub2",
                "tongue": "Tongue:Animator",
                "cc": "HeadCollider:CircleCollider2D",
                "cc2": "RockCollider:CircleCollider2D",
                "ButtonU": "/Player/HUD/Controls/ArrowUp",
                "ButtonD": "/Player/HUD/Controls/ArrowDown",
                "ButtonL": "/Player/HUD/Controls/ArrowLeft",
                "ButtonR": "/Player/HUD/Controls/ArrowRight",
                "Fboi": "/Player/FoodRunner",
            },
            {"type": "SpriteRenderer", "sprite": "snake_head", "sortingOrder": 3, "size": [1.35, 1.35]},
            # The head's trigger area: it carries the cover, water, rock and attack areas
            # to the head. The two colliders the head switches between sit on children, so
            # switching them never looks like leaving an area.
            {"type": "CircleCollider2D", "radius": 0.55, "isTrigger": True},
            {
                "type": "Animator",
                "clips": [
                    {
                        "name": "strike",
                        "bool": "Bite",
                        "length": 0.8,
                        "tracks": [
                            {"path": "", "component": "SpriteRenderer", "field": "sprite",
                             "keys": [[0, "snake_head_strike"], [0.3, "snake_head"]]},
                            {"path": "BiteArea", "component": "CircleCollider2D", "field": "enabled",
                             "keys": [[0, True], [0.3, False]]},
                            {"path": "", "property": "scale", "keys": [[0, 1], [0.1, 1.15], [0.3, 1]]},
                        ],
                    },
                    {
                        "name": "drink",
                        "bool": "Drink",
                        "loop": True,
                        "length": 0.6,
                        "tracks": [
                            {"path": "", "property": "scale", "keys": [[0, 1], [0.3, 0.9], [0.6, 1]]},
                        ],
                    },
                ],
            },
        ],
        "children": [
            {
                "name": "BiteArea",
                "tag": "Bite",
                "position": [0, 0.7],
                "components": [
                    {"type": "CircleCollider2D", "isTrigger": True, "radius": 0.45, "enabled": False}
                ],
            },
            {
                # HeadG: the head's collider on open ground.
                "name": "HeadCollider",
                "tag": "Sneek",
                "components": [{"type": "CircleCollider2D", "radius": 0.5}],
            },
            {
                # headN: the smaller collider used inside rock areas.
                "name": "RockCollider",
                "tag": "Sneek",
                "components": [{"type": "CircleCollider2D", "radius": 0.3, "enabled": False}],
            },
            {
                # What makes a grass patch show its overlay over the head.
                "name": "Uncover",
                "tag": "Unc",
                "components": [{"type": "CircleCollider2D", "isTrigger": True, "radius": 0.3}],
            },
            {
                # What zone hints react to (a `CTe` shows its hint while this is inside).
                "name": "Clue",
                "tag": "Clus",
                "components": [{"type": "CircleCollider2D", "isTrigger": True, "radius": 0.3}],
            },
            {
                "name": "Tongue",
                "position": [0, 0.55],
                "components": [
                    {"type": "SpriteRenderer", "sprite": "tongue", "sortingOrder": 2,
                     "size": [0.35, 0.7], "enabled": False},
                    {
                        "type": "Animator",
                        "clips": [
                            {
                                "name": "lick",
                                "bool": "Lick",
                                "loop": True,
                                "length": 1.2,
                                "tracks": [
                                    {"path": "", "component": "SpriteRenderer", "field": "enabled",
                                     "keys": [[0, True], [0.25, False]]},
                                    {"path": "", "property": "scale",
                                     "keys": [[0, [1, 0.4]], [0.12, [1, 1]], [0.25, [1, 0.4]]]},
                                ],
                            }
                        ],
                    },
                ],
            },
            {
                "name": "Sounds",
                "children": [
                    {"name": "Crawl", "components": [sound("snake_crawl", loop=True, volume=0.5)]},
                    {"name": "Brush", "components": [sound("snake_brush", loop=True, volume=0.6)]},
                    {"name": "Bite", "components": [sound("snake_bite")]},
                ],
            },
            {"name": "Food0", "position": [0, 0.2]},
        ],
    }
    segs = []
    leader = "../Head"
    for i in range(SEGMENTS):
        last = i == SEGMENTS - 1
        scale = 1.0 - max(0, i - (SEGMENTS - 5)) * 0.1
        segs.append({
            "name": f"Body{i + 1}",
            "tag": "SnkB",
            "position": [0, -0.9 - 0.5 * i],
            "scale": [scale, 1.0, 1.0],
            "components": [
                {"type": "SnekBody", "goLeader": leader, "first": i == 0, "sp": ".:SpriteRenderer"},
                {"type": "SpriteRenderer", "sprite": "snake_tail" if last else "snake_body",
                 "sortingOrder": 2, "size": [1.0, 1.0]},
                {"type": "CircleCollider2D", "isTrigger": True, "radius": 0.4},
            ],
            "children": food_points(i),
        })
        leader = f"../Body{i + 1}"
    return {
        "name": "Snake",
        "components": [{"type": "Rigidbody2D"}],
        "children": [head] + segs,
    }


def food_point_paths():
    """Where the food points are, in the lump's order, as /Player paths."""
    paths = ["/Player/Snake/Head/Food0"]
    n = 1
    for i in range(SEGMENTS):
        for _ in range(2 if i < FOOD_DOUBLE else 1):
            paths.append(f"/Player/Snake/Body{i + 1}/Food{n}")
            n += 1
    assert len(paths) == FOOD_POINTS, len(paths)
    return paths


def food_points(i):
    """The points carried by segment i: halfway to its leader, then on the segment."""
    names = [p.rsplit("/", 1)[1] for p in food_point_paths() if f"/Body{i + 1}/" in p]
    if len(names) == 2:
        return [{"name": names[0], "position": [0, 0.25]}, {"name": names[1]}]
    return [{"name": names[0]}]


def food_runner():
    """The lump of a swallowed meal. It switches itself off at once and is switched on by
    whoever feeds the snake (SnekHead.Fboi)."""
    return {
        "name": "FoodRunner",
        "components": [
            {"type": "FoodBoi", "sh": "/Player/Snake/Head:SnekHead", "points": food_point_paths(),
             "moveSpeed": 4},
            {"type": "SpriteRenderer", "sprite": "food_lump", "sortingOrder": 4, "size": [0.6, 0.6]},
        ],
    }


def markers():
    def m(name, active=False, comps=None):
        o = {"name": name, "active": active}
        if comps:
            o["components"] = comps
        return o

    return {
        "name": "Markers",
        "children": [
            m("LGo"),
            m("RGo"),
            m("Bub1"),
            m("Bub2"),
            m("BitePulse", True, [{"type": "ButtonBoi", "enabled": False}]),
            m("InteractPulse", True, [{"type": "ButtonBoi2", "enabled": False}]),
        ],
    }


def bar(name, y, sprite_icon, color):
    return {
        "name": name,
        "components": [rect([0, 1], [175, y], [240, 30])],
        "children": [
            {"name": "Icon", "components": [rect([0, 0.5], [-22, 0], [34, 34]), image(sprite_icon)]},
            {"name": "Back", "components": [stretch([0, 0], [1, 1]), image("bar_frame", [0, 0, 0, 0.45])]},
            {"name": "Fill", "components": [stretch([0, 0], [1, 1], (-8, -8)), image("bar_fill", color, 1)]},
        ],
    }


def button(name, control, anchor, pos, size, icon, wiring, active=True):
    comps = [rect(anchor, pos, [size, size]), image("button_round", [1, 1, 1, 0.85]),
             dict({"type": "Button", "controlName": control}, **wiring)]
    return {
        "name": name,
        "active": active,
        "components": comps,
        "children": [{"name": "Icon", "components": [stretch([0.18, 0.18], [0.82, 0.82]), image(icon)]}],
    }


def joystick(name, control, anchor, pos, size, snap=False):
    return {
        "name": name,
        "components": [
            rect(anchor, pos, [size, size]),
            image("joystick_base", [1, 1, 1, 0.7]),
            {"type": "Joystick", "controlName": control, "deadZone": 0.15, "snapX": snap, "snapY": snap,
             "handle": "Knob:RectTransform"},
        ],
        "children": [{"name": "Knob", "components": [rect([0.5, 0.5], [0, 0], [size * 0.45, size * 0.45]),
                                                       image("joystick_knob")]}],
    }


def arrow(name, control, pos, angle):
    b = button(name, control, [0.5, 0.5], pos, 120, "icon_arrow_up", {"hideOnPress": True}, active=False)
    b["children"][0]["rotation"] = angle
    return b


def touch_only(o):
    """Drawn only while the front end shows touch controls (a keyboard player has keys)."""
    o["components"].append({"type": "TouchControl"})
    return o


def hud():
    controls = {
        "name": "Controls",
        "components": [stretch([0, 0], [1, 1])],
        "children": [
            touch_only(joystick("Move", "move", [0, 0], [170, 170], 240)),
            touch_only(joystick("Sprint", "sprint", [0, 0], [400, 110], 130)),
            # Tells the sprint joystick from the move joystick at a glance.
            touch_only({"name": "SprintIcon", "components": [rect([0, 0], [400, 195], [44, 44]),
                                                             image("icon_sprint", [1, 1, 1, 0.9])]}),
            touch_only(button("TurnLeft", "turn-left", [1, 0], [-330, 110], 130, "icon_turn_left",
                   {"holdActive": "/Player/Markers/LGo"})),
            touch_only(button("TurnRight", "turn-right", [1, 0], [-170, 110], 130, "icon_turn_right",
                   {"holdActive": "/Player/Markers/RGo"})),
            touch_only(button("Bite", "bite", [1, 0], [-130, 280], 150, "icon_bite",
                   {"enableOnPress": "/Player/Markers/BitePulse:ButtonBoi"})),
            touch_only(button("Interact", "interact", [1, 0], [-300, 290], 110, "icon_interact",
                   {"enableOnPress": "/Player/Markers/InteractPulse:ButtonBoi2"})),
            button("ScentOn", "scent-on", [1, 1], [-170, -70], 90, "icon_scent_on",
                   {"activateOnPress": "/Player/Markers/Bub2", "deactivateOnPress": "/Player/Markers/Bub1"}),
            button("ScentOff", "scent-off", [1, 1], [-70, -70], 90, "icon_scent_off",
                   {"activateOnPress": "/Player/Markers/Bub1", "deactivateOnPress": "/Player/Markers/Bub2"}),
            arrow("ArrowUp", "arrow-up", [0, 170], 0),
            arrow("ArrowDown", "arrow-down", [0, -170], 180),
            arrow("ArrowLeft", "arrow-left", [-170, 0], 90),
            arrow("ArrowRight", "arrow-right", [170, 0], 270),
        ],
    }
    bars = {
        "name": "Bars",
        "components": [
            stretch([0, 0], [1, 1]),
            {"type": "FH", "food": "Food/Fill:Image", "drink": "Water/Fill:Image",
             "health": "Health/Fill:Image", "energy": "Energy/Fill:Image"},
        ],
        "children": [
            bar("Food", -40, "icon_food", "#e8a33c"),
            bar("Water", -80, "icon_water", "#3fa7e0"),
            bar("Health", -120, "icon_health", "#e0504a"),
            bar("Energy", -160, "icon_energy", "#f2d64b"),
        ],
    }
    return {
        "name": "HUD",
        "components": [
            {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 10},
            {"type": "CanvasScaler", "referenceResolution": [REF_W, REF_H], "matchWidthOrHeight": 1},
            {"type": "Csca", "cs": ".:CanvasScaler"},
        ],
        "children": [
            bars,
            {"name": "Hidden", "components": [rect([0.5, 1], [0, -40], [320, 40]),
                                              text("Hidden in the grass", 26, "#cfeecf", enabled=False)]},
            {"name": "LowEnergy", "active": False,
             "components": [rect([0.5, 1], [0, -85], [360, 40]), text("Low energy: rest in a burrow", 24, "#ffd95a")]},
            {"name": "Death", "active": False,
             "components": [stretch([0, 0], [1, 1]), image(None, [0, 0, 0, 0.55]),
                            {"type": "DeadC", "levelToLoad": "score"}],
             "children": [{"name": "Label", "components": [rect([0.5, 0.5], [0, 0], [600, 80]),
                                                           text("The snake has died", 48, "#ffffff")]}]},
            {"name": "Feedback", "components": [{"type": "test", "anim": ".:Animator"},
                                                {"type": "Animator", "clips": [
                                                    {"name": "squeeze", "bool": "move1", "length": 0.2, "tracks": [
                                                        {"path": "../Bars", "property": "scale",
                                                         "keys": [[0, 1], [0.1, 1.06], [0.2, 1]]}]},
                                                    {"name": "shake", "bool": "move2", "length": 0.2, "tracks": [
                                                        {"path": "../Bars", "property": "position",
                                                         "keys": [[0, [0, 0]], [0.05, [-8, 0]], [0.1, [8, 0]],
                                                                  [0.15, [-5, 0]], [0.2, [0, 0]]]}]}]}]},
            # The holder of the four arrow buttons that the capture prompts place over
            # themselves.
            {"name": "Arrows", "components": [
                {"type": "GrabComp", "u": "/Player/HUD/Controls/ArrowUp", "d": "/Player/HUD/Controls/ArrowDown",
                 "l": "/Player/HUD/Controls/ArrowLeft", "r": "/Player/HUD/Controls/ArrowRight",
                 "canvas": "/Player/HUD:Canvas"}]},
            # "Too early" or "Missed" over a capture prompt that failed.
            {"name": "PromptNote", "components": [
                rect([0.5, 0.5], [0, 0], [360, 50]), text("", 30, "#fff3c4", enabled=False),
                {"type": "PromptNote", "label": ".:Text", "canvas": "/Player/HUD:Canvas"}]},
            {"name": "WideLayout", "active": False},
            {"name": "Layout", "components": [{"type": "ARhelp", "fuckbigphones": "../WideLayout"}]},
            controls,
        ],
    }


def sky():
    """Points in the play plane that ride with the view (the camera stands at z -10): the
    eagle circles between the two waypoints, so it stays over the snake's part of the map,
    starts its visit at the shadow point and leaves after a strike for the point off
    screen."""
    def p(name, x, y):
        return {"name": name, "position": [x, y, 0]}

    return {"name": "Sky", "position": [0, 0, 10],
            "children": [p("Way0", -9, 4), p("Way1", 9, -3), p("ShadowPoint", -17, 7), p("OffCamera", 4, 22)]}


def camera():
    return {
        "name": "Camera",
        "tag": "MainCamera",
        "position": [0, 0, -10],
        "components": [
            {"type": "Camera", "orthographicSize": 9, "backgroundColor": "#5a8f3c"},
            {"type": "CameraController", "followTarget": "/Player/Snake/Head", "moveSpeed": 4},
        ],
        # The view area: creatures whose sleep anchor it touches are up. Larger than the
        # 32 x 18 the camera shows, so they wake before they come into sight and do not
        # drop asleep as soon as they walk off the screen.
        "children": [
            {"name": "View", "tag": "ScreenS",
             "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [48, 30]}]},
            sky(),
        ],
    }


def player():
    return {"name": "Player", "children": [snake(), camera(), markers(), hud(), food_runner()]}


def relative(frm, to):
    """The reference path from object `frm` to `to` (both written from the prefab root)."""
    target, _, comp = to.partition(":")
    a, b = frm.strip("/").split("/"), target.strip("/").split("/")
    n = 0
    while n < min(len(a), len(b)) and a[n] == b[n]:
        n += 1
    parts = [".."] * (len(a) - n) + b[n:]
    path = "/".join(parts) if parts else "."
    return path + (":" + comp if comp else "")


def localise(obj, path):
    """Turns the "/Player/..." references written above into relative ones, so the
    prefab can be placed anywhere and checked on its own."""
    here = path + "/" + obj["name"]
    for c in obj.get("components", []):
        for k, v in list(c.items()):
            if isinstance(v, str) and v.startswith("/Player/"):
                c[k] = relative(here, v)
            elif isinstance(v, list) and k != "clips":
                c[k] = [relative(here, x) if isinstance(x, str) and x.startswith("/Player/") else x
                        for x in v]
    for ch in obj.get("children", []):
        localise(ch, here)


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "scenes", "prefabs", "player.json")
    with open(out, "w") as f:
        p = player()
        localise(p, "")
        json.dump(p, f, indent=1)
        f.write("\n")
    print("wrote", out)
