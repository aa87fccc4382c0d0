"""Pictures of the browser build at phone sizes, for docs/screenshots: serves
build-web/site (build it first with scripts/web --build-only), opens the page in headless
chromium at each size (a third of it in CSS pixels, at three device pixels each, as a
phone), plays a few seconds of a scene (the front scene: the title) and saves the canvas
as web-SCENE-WxH.png.

    python3 tools/web_screenshots.py [--scene meadow] [--seconds 4] [--sizes 2340x1080]"""
import argparse
import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import page_test  # noqa: E402

# Phones held sideways: a 19.5:9 Android phone, a 20:9 one, a 16:9 one.
SIZES = [(2340, 1080), (2400, 1080), (1334, 750)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seconds", type=float, default=4)
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots"))
    ap.add_argument("--scene", default="")
    ap.add_argument("--sizes", default=",".join(f"{w}x{h}" for w, h in SIZES),
                    help="WxH,WxH,... (default: %(default)s)")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="snek-web-shots-")
    site = page_test.Site(os.path.join(ROOT, "build-web", "site"), work)
    try:
        for w, h in (tuple(map(int, s.split("x"))) for s in a.sizes.split(",")):
            query = {"frames": int(a.seconds * 60), "size": f"{w}x{h}", "report": 1}
            if a.scene:
                query["scene"] = a.scene
            r = page_test.open_page(site, a.chromium, os.path.join(work, f"p{w}"), query,
                                    size=(w // 3, h // 3), scale=3)
            name = f"web-{a.scene or 'title'}-{w}x{h}.png"
            with open(os.path.join(a.out, name), "wb") as f:
                f.write(r["canvas.png"])
            print("wrote", os.path.join(a.out, name))
    finally:
        site.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
