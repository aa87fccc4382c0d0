#!/usr/bin/env python3
"""Writes the pieces of a run's arc: the prefabs of the eagle, the night light, the goals
panel and the score screen's timeline markers, and the scenes "score" and "ending".

The game scene places the prefabs and wires them to its snake (see the game scene's
generator); the score and ending scenes stand on their own. Run it from the project root
after changing it; the JSON it writes is committed.
"""
import json
import os

from gen_meadow import write
from gen_player import image, rect, sound, stretch, text
from gen_playground import obj, sprite

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PREFABS = os.path.join(ROOT, "scenes", "prefabs")
REF = [1280, 720]
GREEN = [0, 1, 0, 1]
WHITE = [1, 1, 1, 1]

# The run's calendar on the day timeline: ten time slots a day (a day from full energy
# to none advances the slot nine times), so day d starts at slot 10 (d - 1).
SLOTS_PER_DAY = 10
DAYS = 20


def first_slots():
    """Burrow2.currentI: by the day that ends, the first slot of the next day."""
    return [0] + [d * SLOTS_PER_DAY for d in range(1, DAYS)]


def canvas(order):
    return [{"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": order},
            {"type": "CanvasScaler", "referenceResolution": REF, "matchWidthOrHeight": 1},
            {"type": "Csca", "cs": ".:CanvasScaler"}]


def button(name, control, anchor, pos, size, label, wiring, font=26):
    return obj(name, comps=[rect(anchor, pos, size), image(None, [0.93, 0.86, 0.6, 0.95]),
                            dict({"type": "Button", "controlName": control}, **wiring)],
               children=[obj("Label", comps=[stretch([0, 0], [1, 1]), text(label, font, "#24401c")])])


def label(name, anchor, pos, size, s, font, color="#ffffff", align="Center", active=None):
    return obj(name, active=active, comps=[rect(anchor, pos, size), text(s, font, color, align)])


# ---------------------------------------------------------------- the eagle

def eagle():
    """The timer at the root, the circling eagle and the diving one as children, both
    inactive. The game scene points them at the snake and at the waypoints that ride with
    the player's view (Player/Camera/Sky)."""
    circling = obj("Eagle", active=False, comps=[
        {"type": "Eagle", "moveSpeed": 4, "EagleR": "../EagleR", "EAs": "Call:AudioSource",
         "EWs": "Wings:AudioSource", "points": ["../Way0", "../Way1"], "eagleshadowpoint": "../Way0"},
        # Seen from above, the eagle high in the sky is its shadow on the ground, over the
        # ground and the creatures and under the snake's cover overlays.
        sprite("eagle_shadow", (7, 7), 20, [1, 1, 1, 0.8]),
    ], children=[obj("Call", comps=[sound("eagle_call", volume=0.9)]),
                 obj("Wings", comps=[sound("eagle_wings", volume=0.7)])])
    diving = obj("EagleR", active=False, comps=[
        {"type": "ER", "moveSpeed": 40, "snek": None, "WholeSnek": None, "OffCamera": None,
         "Target": None, "LeveltoLoad": "score"},
        sprite("eagle", (5, 5), 40),
    ], children=[obj("Screech", comps=[dict(sound("eagle_call"), playOnAwake=True)])])
    # Fixed waypoints of its own, so the prefab stands alone; the game scene points the
    # eagle at the ones that ride with the view.
    ways = [obj("Way0", pos=(-9, 4)), obj("Way1", pos=(9, -3))]
    return obj("Eagles", comps=[{"type": "EagleT", "eagles": "Eagle"}], children=[circling, diving] + ways)


# ---------------------------------------------------------------- ads and burrows

def ads():
    """The ad display: the game scene and the score scene each ask it for an ad."""
    return obj("Ads", comps=[{"type": "AdsManager"}])


def burrow_rules(rest, tree):
    """What makes an entrance a burrow: Burrow2 for the entrance's trigger object, and the
    children of the burrow: the resting point just past the trigger area (the press that
    brings the snake out must not take it straight back in), the picture that covers the
    resting snake, and for a tree its trunk. Returns (Burrow2, children, the burrow's
    animator). Each placed burrow points `lightanim` at the scene's night light
    (BURROW_LIGHT)."""
    rules = {"type": "Burrow2", "burrowI": "../Inside", "anim": "..:Animator", "movep": "../Rest",
             "currentI": first_slots(), "tree": tree, "LevelToLoad": "ending", "lightanim": None}
    kids = [obj("Rest", pos=rest),
            obj("Inside", active=False, pos=rest,
                comps=[sprite("burrow", (2.4, 2.4), 25, [0.45, 0.34, 0.24, 1])])]
    if tree:
        rules["circ"] = "../Trunk:CircleCollider2D"
        kids.append(obj("Trunk", pos=(0, 0.6), comps=[{"type": "CircleCollider2D", "radius": 1.6}]))
    anim = {"type": "Animator", "clips": [{"name": "back", "bool": "Back", "length": 0.6, "tracks": [
        {"path": "", "component": "SpriteRenderer", "field": "color",
         "keys": [[0, [1, 1, 1, 1]], [0.6, [0.78, 0.72, 0.66, 1]]]}]}]}
    return rules, kids, anim


BURROW_LIGHT = [{"path": "Entrance", "component": "Burrow2", "fields": {"lightanim": "/NightLight:Animator"}}]


def eagle_instance():
    """The eagle as the game scene places it: over the snake, with the points that ride
    with the player's view."""
    sky = "/Player/Camera/Sky/"
    return {"prefab": "eagle", "name": "Eagles", "overrides": [
        {"path": "Eagle", "component": "Eagle",
         "fields": {"points": [sky + "Way0", sky + "Way1"], "eagleshadowpoint": sky + "ShadowPoint"}},
        {"path": "EagleR", "component": "ER",
         "fields": {"snek": "/Player/Snake/Head:SnekHead", "WholeSnek": "/Player/Snake",
                    "Target": "/Player/Snake/Head", "OffCamera": sky + "OffCamera"}}]}


# ---------------------------------------------------------------- the night

def night_light():
    """The scene light: a dark-blue veil over the world that the burrows' "Change" pulse
    lowers and lifts again, under the HUD."""
    # A plain wash of night blue over the whole view, darker at the edges.
    veil = obj("Veil", comps=[stretch([0, 0], [1, 1]), image(None, [0.03, 0.05, 0.16, 0])],
               children=[obj("Edge", comps=[stretch([0, 0], [1, 1]), image("night_overlay", [1, 1, 1, 0])])])
    clip = {"name": "nightfall", "bool": "Change", "trigger": True, "length": 3.4, "tracks": [
        {"path": "Veil", "component": "Image", "field": "color",
         "keys": [[0, [0.03, 0.05, 0.16, 0]], [1.0, [0.03, 0.05, 0.16, 0.72]], [2.0, [0.03, 0.05, 0.16, 0.72]],
                  [3.4, [0.03, 0.05, 0.16, 0]]]},
        {"path": "Veil/Edge", "component": "Image", "field": "color",
         "keys": [[0, [1, 1, 1, 0]], [1.0, [1, 1, 1, 1]], [2.0, [1, 1, 1, 1]], [3.4, [1, 1, 1, 0]]]}]}
    return obj("NightLight", comps=canvas(4) + [{"type": "Animator", "clips": [clip]}], children=[veil])


# ---------------------------------------------------------------- goals

FOODS = [("Bunny", "bun", 1), ("Mouse", "mouse", 3), ("Bird", "bird", 0), ("Egg", "egg", 2)]


def goals_panel():
    """The goals panel on a canvas of its own, with its "goals" control, the challenge
    pop-up and the Goals component itself. Counters are Aamts [birds, bunnies, eggs,
    mice]; allnums 0-3 are the tier-3 targets, 4-7 the tier-2 ones."""
    rows = []
    aamts = [None] * 4
    for i, (name, field, counter) in enumerate(FOODS):
        y = 120 - i * 46
        rows.append(label(name, [0.5, 0.5], [-120, y], [200, 40], name, 26, align="Left"))
        rows.append(label(name + "Count", [0.5, 0.5], [60, y], [80, 40], "0", 26, align="Right"))
        aamts[counter] = f"Panel/{name}Count:Text"
    fields = {f: f"Panel/{name}:Text" for name, f, _ in FOODS}

    def tier(n, each, active):
        head = label("Line", [0.5, 0.5], [0, 175], [420, 40], f"Eat {each} of each", 28, "#ffffff")
        figures = [label(f"Of{name}", [0.5, 0.5], [155, 120 - i * 46], [80, 40], f"/ {n}", 26, "#cfe3c2",
                         align="Left") for i, (name, _, _) in enumerate(FOODS)]
        return obj(f"Tier{'' if n == 1 else (2 if n == 5 else 3)}", active=active,
                   comps=[stretch([0, 0], [1, 1])], children=[head] + (figures if n == 1 else []))

    tier1 = tier(1, "one", True)
    tier2 = tier(5, "five", False)
    tier3 = tier(15, "fifteen", False)
    # The target figures of tiers 2 and 3, switched when tier 3 begins.
    nums = [label(f"Fifteen{name}", [0.5, 0.5], [155, 120 - i * 46], [80, 40], "/ 15", 26, "#cfe3c2",
                  align="Left", active=False) for i, (name, _, _) in enumerate(FOODS)]
    fives = [label(f"Five{name}", [0.5, 0.5], [155, 120 - i * 46], [80, 40], "/ 5", 26, "#cfe3c2",
                   align="Left") for i, (name, _, _) in enumerate(FOODS)]
    tier2["children"] += fives
    others = [
        label("EggsLabel", [0.5, 0.5], [-120, -80], [240, 36], "Eggs eaten", 24, align="Left"),
        label("EggN", [0.5, 0.5], [60, -80], [80, 36], "0", 24, align="Right"),
        label("PointsLabel", [0.5, 0.5], [-120, -116], [240, 36], "Points", 24, align="Left"),
        label("Spos", [0.5, 0.5], [60, -116], [80, 36], "0", 24, align="Right"),
        label("PointsOT", [0.5, 0.5], [175, -116], [120, 36], "/ 1164", 24, "#cfe3c2", align="Left"),
        label("PointsT", [0.5, 0.5], [0, -152], [420, 36], "Collect 1164 points", 22, align="Center"),
        label("DayO", [0.5, 0.5], [-120, -188], [240, 36], "Day", 24, align="Left"),
        label("Day", [0.5, 0.5], [60, -188], [80, 36], "1", 24, align="Right"),
        label("DayT", [0.5, 0.5], [175, -188], [120, 36], "/ 20", 24, "#cfe3c2", align="Left"),
        label("Mated1", [0.5, 0.5], [-100, -228], [200, 36], "Mate once", 22, align="Center"),
        label("Mated2", [0.5, 0.5], [100, -228], [200, 36], "Mate twice", 22, align="Center"),
        label("Heading", [0.5, 0.5], [0, 215], [420, 34], "Goals", 26, "#ffe27a"),
    ]
    panel = obj("Panel", active=False, comps=[rect([0.5, 0.5], [0, 0], [480, 500]),
                                               image(None, [0.07, 0.13, 0.06, 0.93])],
                children=[tier1, tier2, tier3] + rows + nums + others)
    upgrades = ["Faster sprint", "Faster crawl", "Cheaper sprint and lunge", "Cheaper nights"]
    popup = obj("Challenge", active=False, comps=[rect([0.5, 1], [0, -230], [460, 130]),
                                                  image("panel", [0.1, 0.2, 0.08, 0.92])],
                children=[label("Title", [0.5, 0.5], [0, 30], [440, 44], "Challenge complete!", 32, "#ffe27a")] +
                [label(f"Up{i}", [0.5, 0.5], [0, -25], [440, 36], f"Upgrade: {u}", 24, "#cfeecf", active=False)
                 for i, u in enumerate(upgrades)])
    sparkle = obj("Sparkle", active=False, comps=[rect([0.5, 1], [-210, -190], [64, 64]), image("sparkle")])
    goals = {
        "type": "Goals", "goals": "Panel", "GoalsGo": "GoalsGo",
        "bun": fields["bun"], "mouse": fields["mouse"], "bird": fields["bird"], "egg": fields["egg"],
        "foodwhole": "Panel/Tier/Line:Text", "foodwhole2": "Panel/Tier2/Line:Text",
        "foodwhole3": "Panel/Tier3/Line:Text",
        "mated1T": "Panel/Mated1:Text", "mated2T": "Panel/Mated2:Text",
        "fw": "Panel/Tier", "fw2": "Panel/Tier2", "fw3": "Panel/Tier3",
        "allnums": [f"Panel/Fifteen{n}" for n, _, _ in FOODS] + [f"Panel/Tier2/Five{n}" for n, _, _ in FOODS],
        "eggN": "Panel/EggN:Text", "day": "Panel/Day:Text", "Aamts": aamts, "Spos": "Panel/Spos:Text",
        "challenge": "Challenge", "updato": [f"Challenge/Up{i}" for i in range(4)], "whichCh": 0,
        "ps": "Sparkle", "DayT": "Panel/DayT:Text", "DayO": "Panel/DayO:Text",
        "pointsT": "Panel/PointsT:Text", "pointsOT": "Panel/PointsOT:Text",
    }
    toggle = button("GoalsButton", "goals", [0, 1], [380, -60], [120, 50], "Goals", {"toggleOnPress": "../GoalsGo"},
                    font=24)
    return obj("GoalsHUD", comps=canvas(12) + [goals],
               children=[obj("GoalsGo", active=False), panel, popup, sparkle, toggle])


# ---------------------------------------------------------------- the score screen

MARKERS = [("bird", "bird"), ("bunny", "bunny"), ("drink", "icon_water"), ("egg", "egg"), ("mouse", "mouse")]
TIMELINE_X0, TIMELINE_DX = -13.0, 1.2  # day columns
TIMELINE_Y0, TIMELINE_DY = -7.0, 0.52  # slots up a column


def marker(kind, sprite_name):
    return obj("Marker_" + kind, comps=[sprite(sprite_name, (0.62, 0.62), 5)])


def day_x(d):
    return round(TIMELINE_X0 + (d - 1) * TIMELINE_DX, 3)


def score_scene():
    slots = [obj(f"S{i}", pos=(day_x(i // SLOTS_PER_DAY + 1), round(TIMELINE_Y0 + (i % SLOTS_PER_DAY) * TIMELINE_DY, 3)))
             for i in range(DAYS * SLOTS_PER_DAY)]
    bar_y = TIMELINE_Y0 + (SLOTS_PER_DAY - 1) * TIMELINE_DY / 2
    # points[d]: the bar over day d's column; entry 0 (no day) is where the bar starts.
    days = [obj(f"D{d}", pos=(day_x(d) if d else day_x(1) - TIMELINE_DX, bar_y)) for d in range(DAYS + 1)]
    columns = [obj(f"Col{d}", pos=(day_x(d), bar_y), comps=[sprite(None, (1.08, 5.5), 1, [1, 1, 1, 0.07 if d % 2 else 0.13])])
               for d in range(1, DAYS + 1)]
    world = obj("Timeline", children=[
        obj("Slots", children=slots), obj("Days", children=days), obj("Columns", children=columns),
        obj("Bar", pos=(day_x(1) - TIMELINE_DX, bar_y), comps=[sprite(None, (1.18, 5.9), 2, [1, 0.85, 0.3, 0.35])],
            children=[obj("BarSound", comps=[dict(sound("score_bar", loop=True, volume=0.5), playOnAwake=True)]),
                      obj("Arrived", active=False, pos=(0, 2.5), comps=[sprite("sparkle", (1.2, 1.2), 6)]),
                      obj("Reached", active=False, pos=(0, -3.4), comps=[sprite("icon_check", (0.8, 0.8), 6)])]),
    ])
    tallies = [("Bunnies", "bunnyT", "pc"), ("Mice", "mouseT", "pc2"), ("Birds", "birdsT", "pc3"),
               ("Eggs", "eggsT", "pc4"), ("Offspring", "offspringT", None), ("Days", "days", None)]
    rows, refs = [], {}
    for i, (name, field, done) in enumerate(tallies):
        y = 130 - i * 36
        rows.append(label(name, [0.5, 0.5], [-140, y], [220, 36], name, 26, align="Left"))
        rows.append(label(name + "N", [0.5, 0.5], [90, y], [100, 36], "0", 26, align="Right"))
        refs[field] = f"/UI/ScoreWhole/{name}N:Text"
        if done:
            rows.append(obj(name + "Done", active=False, comps=[rect([0.5, 0.5], [170, y], [30, 30]), image("icon_check")]))
            refs[done] = f"/UI/ScoreWhole/{name}Done"
    rows += [label("ScoreLabel", [0.5, 0.5], [-140, -100], [220, 50], "Score", 36, "#ffe27a", align="Left"),
             label("Score", [0.5, 0.5], [90, -100], [160, 50], "0000", 40, "#ffe27a", align="Right"),
             obj("ScoreDone", active=False, comps=[rect([0.5, 0.5], [195, -100], [36, 36]), image("icon_check")])]
    panel = obj("ScoreWhole", active=False, comps=[rect([0.5, 1], [0, -225], [460, 330]),
                                                  image("panel", [0.08, 0.16, 0.07, 0.86])], children=rows)
    buttons = [button("Skip", "skip", [1, 0], [-100, 250], [150, 56], "Skip", {"activateOnPress": "/Intro/Markers/ClickS"}),
               button("Retry", "retry", [1, 0], [-100, 170], [150, 56], "Retry", {"activateOnPress": "/Intro/Markers/RetG"}),
               button("Menu", "menu", [1, 0], [-100, 90], [150, 56], "Menu", {"activateOnPress": "/Intro/Markers/escG"})]
    ui = obj("UI", comps=canvas(10), children=[
        label("Title", [0.5, 1], [0, -34], [800, 50], "The run is over", 40, "#ffffff"),
        label("TimelineLabel", [0, 0], [310, 306], [400, 30], "The run, day by day", 22, "#e8f0dc", align="Left"),
        panel] + buttons)
    dead = {
        "type": "Dead", "moveSpeed": 2.5, "bigbar": "/Timeline/Bar",
        "points": [f"/Timeline/Days/D{d}" for d in range(DAYS + 1)], "ps2": "/Timeline/Bar/Arrived",
        "daystuff": [], "current": 0,
        "markers": [f"prefab:score_marker_{k}" for k, _ in MARKERS],
        "Dpoints": [f"/Timeline/Slots/S{i}" for i in range(DAYS * SLOTS_PER_DAY)],
        "Dmarker": "/Timeline/Bar/Reached", "score": "/UI/ScoreWhole/Score:Text", "pc5": "/UI/ScoreWhole/ScoreDone",
        "ScoreWhole": "/UI/ScoreWhole", "levelToLoad": "title", "levelToLoad2": "game",
        "Bas": "/Timeline/Bar/BarSound:AudioSource", "CAs": "/Counting:AudioSource",
        "menusummon": "/Intro/Markers/menusummon", "escG": "/Intro/Markers/escG", "RetG": "/Intro/Markers/RetG",
        "ClickS": "/Intro/Markers/ClickS",
    }
    dead.update(refs)
    # The summary comes up two seconds in, once the bar is on its way.
    intro = obj("Intro", comps=[{"type": "Animator", "clips": [
        {"name": "summon", "length": 2, "tracks": [
            {"path": "Markers/menusummon", "property": "active", "keys": [[0, False], [2, True]]}]}]}],
                children=[obj("Markers", children=[obj(n, active=False)
                                                   for n in ("menusummon", "escG", "RetG", "ClickS")])])
    return {"comment": "Generated by tools/gen_days.py", "objects": [
        obj("Camera", tag="MainCamera", pos=(0, 0, -10),
            comps=[{"type": "Camera", "orthographicSize": 9, "backgroundColor": "#2f4a26"}]),
        obj("Score", comps=[dead]),
        obj("Ads", comps=[{"type": "AdsManager"}]),
        obj("Counting", comps=[sound("score_count", loop=True, volume=0.5)]),
        world, ui, intro]}


# ---------------------------------------------------------------- the ending

def ending_scene():
    """The snake curled up in its burrow as the seasons turn: autumn light, then snow, then
    the pop-up of the day-20 challenge, then the finish marker and the score."""
    breath = {"type": "Animator", "clips": [{"name": "breath", "loop": True, "length": 3, "tracks": [
        {"path": "", "property": "scale", "keys": [[0, 1], [1.5, 1.05], [3, 1]]}]}]}
    coil = [obj(f"Seg{i}", pos=(round(1.1 * c, 3), round(1.1 * s, 3)),
                comps=[sprite("snake_body", (1.1, 1.1), 3)])
            for i, (c, s) in enumerate([(1, 0), (0.7, 0.7), (0, 1), (-0.7, 0.7), (-1, 0), (-0.7, -0.7), (0, -1)])]
    world = obj("Den", children=[
        obj("Ground", comps=[sprite("ground_dirt", (40, 24), -10)]),
        obj("Burrow", comps=[sprite("burrow", (7, 7), 0)]),
        obj("Snake", comps=[breath], children=coil + [obj("Head", pos=(0.75, -0.75), rotation=135,
                                          comps=[sprite("snake_head", (1.3, 1.3), 4)])]),
    ])
    tint = obj("Season", comps=[stretch([0, 0], [1, 1]), image(None, [1, 0.6, 0.2, 0])])
    card = label("Caption", [0.5, 0], [0, 90], [900, 50], "Twenty days survived. The snake sleeps.", 32)
    popup = obj("Challenge", active=False, comps=[rect([0.5, 1], [0, -120], [460, 110]),
                                                  image("panel", [0.1, 0.2, 0.08, 0.92])],
                children=[label("Title", [0.5, 0.5], [0, 18], [440, 44], "Challenge complete!", 32, "#ffe27a"),
                          label("What", [0.5, 0.5], [0, -24], [440, 30], "Survive to day 20", 24, "#cfeecf")])
    sparkle = obj("Sparkle", active=False, comps=[rect([0.5, 1], [-200, -90], [64, 64]), image("sparkle")])
    story = {"type": "Animator", "clips": [{"name": "seasons", "length": 14, "tracks": [
        {"path": "Season", "component": "Image", "field": "color",
         "keys": [[0, [1, 0.6, 0.2, 0]], [3, [1, 0.6, 0.2, 0.35]], [6, [0.85, 0.92, 1, 0.55]],
                  [10, [0.85, 0.92, 1, 0.6]], [13, [0.2, 0.25, 0.4, 0.5]]]},
        {"path": "FinishB", "property": "active", "keys": [[0, False], [14, True]]}]}]}
    ui = obj("UI", comps=canvas(10) + [story], children=[tint, card, popup, sparkle, obj("FinishB", active=False)])
    audio = obj("Audio", comps=[{"type": "AudioManager", "AchAs": "Ach:AudioSource", "MusicAs": "Music:AudioSource"}],
                children=[obj("Ach", comps=[sound("achievement")]),
                          obj("Music", comps=[dict(sound("music_loop", loop=True, volume=0.6), playOnAwake=True)])])
    return {"comment": "Generated by tools/gen_days.py", "objects": [
        obj("Camera", tag="MainCamera", pos=(0, 0, -10),
            comps=[{"type": "Camera", "orthographicSize": 6, "backgroundColor": "#3b2a1a"}]),
        obj("Cutscene", comps=[{"type": "CutsceneEnd", "levelToLoad": "score", "challenge": "/UI/Challenge",
                                "ps": "/UI/Sparkle", "FinishB": "/UI/FinishB"}]),
        audio, world, ui]}


if __name__ == "__main__":
    write(os.path.join(PREFABS, "ads.json"), ads())
    write(os.path.join(PREFABS, "eagle.json"), eagle())
    write(os.path.join(PREFABS, "night_light.json"), night_light())
    write(os.path.join(PREFABS, "goals_panel.json"), goals_panel())
    for kind, sprite_name in MARKERS:
        write(os.path.join(PREFABS, f"score_marker_{kind}.json"), marker(kind, sprite_name))
    write(os.path.join(ROOT, "scenes", "score.json"), score_scene())
    write(os.path.join(ROOT, "scenes", "ending.json"), ending_scene())
