#!/usr/bin/env python3
"""Writes scenes/prefabs/pause.json: the pause menu with its panel, the display panel it
opens, the HUD's pause button and the markers the buttons activate.

The game scenes place this prefab once (the PauseMenu component sits on its root). The
shared menu pieces (a labelled button, a panel) are here too; the title and tutorial
generators take them from this file. Run it from the project root after changing it.
"""
import os

from gen_meadow import write
from gen_player import image, rect, relative, sound, stretch, text

REF_W, REF_H = 1280, 720
INK = "#fdf3d8"      # text on the dark panels
PAPER = "#ffffff"    # the panels' tint
DISPLAY = "/Pause/Canvas/Panel/Display"
PAUSE_BOX = "/Pause/Canvas/Panel/Box"


def canvas_components(order):
    """A screen canvas, its scaler, and the Csca that applies the saved scaling to it."""
    return [
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": order},
        {"type": "CanvasScaler", "referenceResolution": [REF_W, REF_H], "matchWidthOrHeight": 1},
        {"type": "Csca", "cs": ".:CanvasScaler"},
    ]


def label_button(name, control, pos, size, label, wiring, anchor=(0.5, 0.5), font=30, tint=None):
    comps = [rect(anchor, pos, size), image("panel", tint or [1, 1, 1, 0.95]),
             dict({"type": "Button", "controlName": control}, **wiring)]
    return {"name": name, "components": comps,
            "children": [{"name": "Label", "components": [stretch([0, 0], [1, 1]), text(label, font, INK)]}]}


def caption(name, pos, size, s, font, color=INK, anchor=(0.5, 0.5)):
    return {"name": name, "components": [rect(anchor, pos, size), text(s, font, color)]}


def panel(name, size, children, active=True, dim=True):
    """A panel in the middle of the screen, over a dimmed screen."""
    body = {"name": "Box", "components": [rect([0.5, 0.5], [0, 0], size), image("panel", PAPER)],
            "children": children}
    kids = ([{"name": "Dim", "components": [stretch([0, 0], [1, 1]), image(None, [0, 0, 0, 0.5])]}]
            if dim else []) + [body]
    o = {"name": name, "components": [stretch([0, 0], [1, 1])], "children": kids}
    if not active:
        o["active"] = False
    return o


def preferences_button(pos, size=(300, 64)):
    """Opens the desktop front end's preferences (sound, keys, touch controls, window); a
    front end without them ignores it."""
    b = label_button("PreferencesButton", "preferences", pos, list(size), "Preferences",
                     {"callTarget": ".:FrontPanel", "callName": "Open"})
    b["components"].append({"type": "FrontPanel", "panel": "preferences"})
    return b


def markers(names):
    return {"name": "Markers", "children": [{"name": n, "active": False} for n in names]}


def display_panel():
    """Screen scaling in whole steps and the four quality levels; the buttons call TestC."""
    call = lambda op: {"callTarget": DISPLAY + ":TestC", "callName": op}  # noqa: E731
    quality = [("quality-0", "VLow", "Very low"), ("quality-1", "Low", "Low"),
               ("quality-2", "Med", "Medium"), ("quality-3", "High", "High")]
    kids = [
        caption("Title", [0, 190], [500, 60], "Display", 44),
        caption("ScalingLabel", [0, 110], [500, 40], "Screen scaling", 26),
        label_button("Down", "screen-down", [-120, 50], [80, 70], "-", call("ScreenDown"), font=40),
        {"name": "Number", "components": [rect([0.5, 0.5], [0, 50], [120, 70]), text("10", 40, INK)]},
        label_button("Up", "screen-up", [120, 50], [80, 70], "+", call("ScreenUp"), font=40),
        caption("QualityLabel", [0, -30], [500, 40], "Graphics quality", 24),
    ]
    for i, (control, op, label) in enumerate(quality):
        kids.append(label_button(f"Quality{i}", control, [-225 + 150 * i, -90], [140, 60], label,
                                 call(op), font=22))
    # The pause panel's own box steps aside while the display panel is up.
    kids.append(label_button("Back", "display-close", [0, -185], [220, 60], "Back",
                             {"deactivateOnPress": DISPLAY, "activateOnPress": PAUSE_BOX}))
    p = panel("Display", [640, 480], kids, active=False)
    # TestC on the panel itself: its Number and the scaler of this canvas.
    p["components"].append({"type": "TestC", "cs": "/Pause/Canvas:CanvasScaler", "Number": DISPLAY + "/Box/Number:Text"})
    return p


def pause_panel():
    kids = [
        caption("Title", [0, 210], [500, 70], "Paused", 52),
        label_button("Resume", "resume", [0, 85], [300, 64], "Resume", {"activateOnPress": "/Pause/Markers/ResumeGo"}),
        label_button("DisplayButton", "display", [0, 10], [300, 64], "Display",
                     {"activateOnPress": DISPLAY, "deactivateOnPress": PAUSE_BOX}),
        preferences_button([0, -65]),
        label_button("Menu", "menu", [0, -140], [300, 64], "Main menu", {"activateOnPress": "/Pause/Markers/MenuGo"}),
        label_button("Quit", "quit", [0, -215], [300, 64], "Quit the game", {"activateOnPress": "/Pause/Markers/QuitGo"}),
    ]
    for k in kids[1:]:
        k["components"][0]["anchoredPosition"][1] += 75
    p = panel("Panel", [420, 560], kids, active=False)
    p["children"].append(display_panel())
    return p


def pause():
    hud_button = {
        "name": "PauseButton",
        "components": [rect([1, 1], [-270, -70], [90, 90]), image("button_round", [1, 1, 1, 0.85]),
                       {"type": "Button", "controlName": "pause", "activateOnPress": "/Pause/Markers/PauseGo"}],
        "children": [{"name": "Icon", "components": [stretch([0.18, 0.18], [0.82, 0.82]), image("icon_pause")]}],
    }
    root = {
        "name": "Pause",
        "components": [{"type": "PauseMenu", "Pausem": "Canvas/Panel", "MenuGo": "Markers/MenuGo",
                        "QuitGo": "Markers/QuitGo", "ResumeGo": "Markers/ResumeGo",
                        "PauseGo": "Markers/PauseGo", "On2": True, "levelToLoad": "title"}],
        "children": [
            markers(["MenuGo", "QuitGo", "ResumeGo", "PauseGo"]),
            {"name": "Canvas", "components": canvas_components(20), "children": [hud_button, pause_panel()]},
        ],
    }
    localise(root, "")
    return root


def localise(obj, path):
    """"/Pause/..." references become relative, as a prefab needs."""
    here = path + "/" + obj["name"]
    for c in obj.get("components", []):
        for k, v in list(c.items()):
            if isinstance(v, str) and v.startswith("/Pause/"):
                c[k] = relative(here, v)
            elif isinstance(v, str) and v.startswith("/Pause:"):
                c[k] = relative(here, "/Pause") + v[len("/Pause"):]
    for ch in obj.get("children", []):
        localise(ch, here)


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    write(os.path.join(root, "scenes", "prefabs", "pause.json"), pause())
