#!/usr/bin/env python3
"""Writes scenes/title.json: the title art fading in over a meadow-green ground, the
pulsing glow behind it, the start, options and quit buttons and the markers they
activate, the options panel with the tutorial switch, and the settings holder.

The settings holder lives here because the title is the first scene, and the options
read it before the start button can be pressed. Run it from the project root after
changing it; the JSON it writes is committed.
"""
import os

from gen_pause import canvas_components, caption, label_button, markers, panel, preferences_button, write
from gen_player import image, rect, sound, text

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TUTORIAL_SCENE = "tutorial"
GAME_SCENE = "game"


def scene_or(name, fallback):
    """The scene if it is there; while it is not, the one that stands in for it."""
    return name if os.path.exists(os.path.join(ROOT, "scenes", name + ".json")) else fallback


def art():
    return {
        "name": "Art",
        "position": [0, 2.2],
        "components": [
            {"type": "TitleFlashes", "sp": "Logo:SpriteRenderer", "sp2": "Glow:SpriteRenderer",
             "alph1": 0, "alph2": 0, "swapper": 0, "levelToLoad": "", "Options": "/Menu/Options",
             "Sas": "Sounds/Start:AudioSource", "Bas": "Sounds/Quit:AudioSource",
             "snoop": "/Markers/Start", "snoop2": "/Markers/Quit", "snoop3": "/Markers/Opts"},
        ],
        "children": [
            {"name": "Glow", "components": [{"type": "SpriteRenderer", "sprite": "title_glow", "size": [13, 13],
                                             "sortingOrder": 1, "color": [1, 1, 1, 0]}]},
            {"name": "Logo", "components": [{"type": "SpriteRenderer", "sprite": "title_logo", "size": [14, 7],
                                             "sortingOrder": 2, "color": [1, 1, 1, 0]}]},
            {"name": "Sounds", "children": [
                {"name": "Start", "components": [sound("title_start")]},
                {"name": "Quit", "components": [sound("title_quit")]},
            ]},
        ],
    }


def options(tut, game):
    rows = [
        caption("Heading", [0, 150], [460, 60], "Options", 44),
        caption("Tutorial", [-70, 60], [260, 60], "Tutorial", 32),
        label_button("TutorialButton", "tutorial", [120, 60], [130, 64], "",
                     {"enableOnPress": "/Menu/Options/Click:ClickSupp"}),
        # The two labels on the tutorial button; one of them is shown.
        {"name": "On", "components": [rect([0.5, 0.5], [120, 60], [130, 64]), text("On", 30, "#9be98f")]},
        {"name": "Off", "components": [rect([0.5, 0.5], [120, 60], [130, 64]), text("Off", 30, "#ffa08a")]},
        caption("Hint", [0, -5], [460, 60], "The tutorial teaches the controls on a small map first", 20),
        preferences_button([0, -80], (300, 60)),
        label_button("Close", "options-close", [0, -155], [220, 60], "Back", {"deactivateOnPress": "/Markers/Opts"}),
    ]
    p = panel("Options", [520, 420], rows)
    p["components"].append({
        "type": "OptionsMenu", "Tutorial": "Box/Tutorial:Text", "on": "Box/On:Text", "off": "Box/Off:Text",
        "tf": "/Art:TitleFlashes", "tut": tut, "newt": game, "Bas": "Sounds/Select:AudioSource"})
    p["children"].append({"name": "Click", "components": [{"type": "ClickSupp", "enabled": False,
                                                            "om": "..:OptionsMenu"}]})
    p["children"].append({"name": "Sounds", "children": [{"name": "Select", "components": [sound("menu_select")]}]})
    return p


def menu(tut, game):
    return {
        "name": "Menu",
        "components": canvas_components(10),
        "children": [
            {"name": "Name", "components": [rect([0.5, 1], [0, -60], [600, 90]), text("SNEK", 72, "#fff6e0")]},
            label_button("Start", "start", [0, -110], [320, 70], "Start", {"activateOnPress": "/Markers/Start"},
                         anchor=(0.5, 0.5), font=34),
            label_button("OptionsButton", "options", [0, -190], [320, 62], "Options",
                         {"activateOnPress": "/Markers/Opts"}),
            label_button("Quit", "quit", [0, -262], [320, 62], "Quit", {"activateOnPress": "/Markers/Quit"}),
            {"name": "Credit", "components": [rect([0.5, 0], [0, 24], [800, 30]),
                                              text("Hunt, drink, hide and survive twenty days", 20, "#e8f3d8")]},
            options(tut, game),
        ],
    }


def scene():
    game = scene_or(GAME_SCENE, "meadow")
    tut = scene_or(TUTORIAL_SCENE, game)
    objects = [
        {"name": "Settings", "components": [{"type": "SaveInfo", "Tut": False, "Change": 10}]},
        {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographicSize": 9, "backgroundColor": "#4f8a3a"}]},
        {"name": "Ground", "children": [
            {"name": f"Tile{i}", "position": [x, y],
             "components": [{"type": "SpriteRenderer", "sprite": "ground_meadow", "size": [10.05, 10.05],
                             "sortingOrder": -10}]}
            for i, (x, y) in enumerate((x, y) for x in range(-15, 20, 10) for y in range(-5, 10, 10))]},
        art(),
        markers(["Start", "Quit", "Opts"]),
        menu(tut, game),
    ]
    # The title chooses its start scene through the options; until they have run, the
    # tutorial is the authored choice.
    objects[3]["components"][0]["levelToLoad"] = tut
    return {"comment": "Generated by tools/gen_title.py", "objects": objects}


if __name__ == "__main__":
    write(os.path.join(ROOT, "scenes", "title.json"), scene())
