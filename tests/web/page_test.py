"""The browser build end to end: builds it (scripts/web --build-only), serves the site on
the loopback address, opens it in headless chromium and checks what the page reports.

- A catch in the meadow, played from the same input script as the desktop's command-line
  test (tests/cli/catch_mouse.txt) passed in the page address: the dump the page logs
  at the end must show the mouse eaten, and the picture of its canvas must show the
  meadow.
- The settings across a reload: changed in one visit, there in the next (the same
  browser profile), read back from IndexedDB; another profile has its own.
- A scene that is not there fails the start with the desktop's exit code, through the
  program's own exceptions.
- The frame time of the game scene at 1280 x 720 is printed (not judged: it is measured
  on a shared machine).

Exit code 0 when every check passes."""
import argparse
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def decode_png(data):
    """RGBA or RGB 8-bit PNG to (width, height, channels, rows of bytes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), (depth, ctype)
            ch = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * ch
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - ch] if x >= ch else 0
            b = prev[x]
            c = prev[x - ch] if x >= ch else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, ch, rows


class Site:
    def __init__(self, root, work):
        self.reports = os.path.join(work, "reports")
        os.makedirs(self.reports)
        port_file = os.path.join(work, "port")
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "src/app/web/serve.py"), "--root", root,
             "--port", "0", "--bind", "127.0.0.1", "--reports", self.reports,
             "--port-file", port_file])
        for _ in range(100):
            if os.path.exists(port_file):
                break
            time.sleep(0.1)
        self.port = int(open(port_file).read())

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


def open_page(site, chromium, profile, query, size=(1280, 720), scale=1, timeout=180):
    """Opens the page, waits for its "done" report and returns every report it posted."""
    for name in os.listdir(site.reports):
        os.remove(os.path.join(site.reports, name))
    url = f"http://127.0.0.1:{site.port}/?" + urllib.parse.urlencode(query)
    cmd = [chromium, "--headless=new", f"--user-data-dir={profile}", "--no-first-run",
           "--no-default-browser-check", "--disable-extensions", "--mute-audio",
           "--hide-scrollbars", f"--window-size={size[0]},{size[1]}",
           f"--force-device-scale-factor={scale}", "--disable-background-timer-throttling",
           "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
           "--autoplay-policy=no-user-gesture-required", url]
    if os.geteuid() == 0:
        cmd.insert(1, "--no-sandbox")  # chromium refuses to run as root inside its sandbox
    log = open(os.path.join(os.path.dirname(profile), "chromium.log"), "ab")
    proc = subprocess.Popen(cmd, stdout=log, stderr=log, start_new_session=True)
    try:
        deadline = time.time() + timeout
        while not os.path.exists(os.path.join(site.reports, "done")):
            if time.time() > deadline:
                raise AssertionError(f"the page reported nothing in {timeout} s ({url[:200]})")
            if proc.poll() is not None:
                raise AssertionError(f"chromium ended early (code {proc.returncode})")
            time.sleep(0.2)
    finally:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            proc.wait(15)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        log.close()
    out = {}
    for name in os.listdir(site.reports):
        with open(os.path.join(site.reports, name), "rb") as f:
            out[name] = f.read()
    return out


def component(dump, path, kind):
    obj = next(o for o in dump["objects"] if o["path"] == path)
    return next(c for c in obj["components"] if c["type"] == kind)


def check_meadow_picture(png, size):
    w, h, ch, rows = decode_png(png)
    assert (w, h) == size, f"the canvas is {w}x{h}, not {size}"
    colours, green, samples = set(), 0, 0
    for y in range(0, h, 8):
        row = rows[y]
        for x in range(0, w, 8):
            r, g, b = row[x * ch], row[x * ch + 1], row[x * ch + 2]
            colours.add((r >> 3, g >> 3, b >> 3))
            samples += 1
            if g > r and g > b:
                green += 1
    # The meadow is mostly grass, with creatures, the snake and the controls on it: a
    # blank, black or half-drawn canvas fails one of these.
    assert green / samples > 0.4, f"only {green / samples:.0%} of the picture is green"
    assert len(colours) > 200, f"only {len(colours)} colours in the picture"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--no-build", action="store_true")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    ap.add_argument("--keep", help="copy the reports of the catch here")
    a = ap.parse_args()
    if not a.no_build:
        subprocess.run(["bash", os.path.join(ROOT, "scripts/web"), "--build-only"], check=True)
    site_root = os.path.join(ROOT, "build-web", "site")
    work = tempfile.mkdtemp(prefix="snek-web-")
    site = Site(site_root, work)
    failed = []
    try:
        # A catch in the meadow, through the same script as the desktop's.
        with open(os.path.join(ROOT, "tests/cli/catch_mouse.txt")) as f:
            script = f.read()
        r = open_page(site, a.chromium, os.path.join(work, "p1"),
                      {"scene": "meadow", "seed": 1, "script": script, "frames": 540,
                       "size": "1280x720", "sound": 1, "report": 1})
        try:
            assert "error" not in r, r.get("error")
            sound = json.loads(r["sound"])
            assert sound["clips"] > 10 and sound["played"] > 3, sound
            frames = json.loads(r["frames"])
            assert frames["code"] == 0 and frames["frames"] == 540, frames
            dump = json.loads(r["dump_end"])
            assert dump["scene"] == "meadow", dump["scene"]
            run = component(dump, "/Run", "CoStuff")
            assert run["mouse"] == 1, f"mice eaten: {run['mouse']}"
            assert run["Daystuff"][0] == 5, run["Daystuff"][:3]
            assert not component(dump, "/Player/Snake/Head", "SnekHead")["biting"]
            check_meadow_picture(r["canvas.png"], (1280, 720))
            if a.keep:
                os.makedirs(a.keep, exist_ok=True)
                with open(os.path.join(a.keep, "catch.png"), "wb") as f:
                    f.write(r["canvas.png"])
            print("web: a catch in the meadow: ok")
        except (AssertionError, KeyError, StopIteration) as e:
            failed.append(f"catch: {e!r}")

        # The settings across a reload, in one browser profile: changed in one visit to
        # the title, written when that visit ends, read back in the next.
        profile = os.path.join(work, "p2")
        change = "0 set SaveInfo.Tut true\n0 set SaveInfo.Change 7\n"
        first = open_page(site, a.chromium, profile,
                          {"scene": "title", "frames": 30, "script": change, "report": 1})
        second = open_page(site, a.chromium, profile, {"scene": "title", "frames": 30, "report": 1})
        fresh = open_page(site, a.chromium, os.path.join(work, "p2b"),
                          {"scene": "title", "frames": 30, "report": 1})
        try:
            kept = component(json.loads(second["dump_end"]), "/Settings", "SaveInfo")
            assert (kept["Tut"], kept["Change"]) == (True, 7), kept
            # Another profile has no settings of its own: the authored ones.
            authored = component(json.loads(fresh["dump_end"]), "/Settings", "SaveInfo")
            assert (authored["Tut"], authored["Change"]) != (True, 7), authored
            assert json.loads(first["frames"])["code"] == 0
            print("web: the settings across a reload: ok")
        except (AssertionError, KeyError, StopIteration) as e:
            failed.append(f"reload: {e!r}")

        # A scene that is not there: the loader's fault is thrown, caught and reported as
        # on the desktop (exit code 1), not a crash of the page.
        r = open_page(site, a.chromium, os.path.join(work, "p4"),
                      {"scene": "no-such-scene", "frames": 10, "report": 1})
        try:
            assert json.loads(r["frames"])["code"] == 1, r["frames"]
            assert "error" not in r, r.get("error")
            print("web: a scene that is not there is reported: ok")
        except (AssertionError, KeyError) as e:
            failed.append(f"missing scene: {e!r}")

        # The game scene's frame time at 1280 x 720 (600 frames: ten seconds); the meadow
        # while there is no game scene.
        scene = "game" if os.path.exists(os.path.join(ROOT, "scenes/game.json")) else "meadow"
        r = open_page(site, a.chromium, os.path.join(work, "p3"),
                      {"scene": scene, "frames": 600, "size": "1280x720", "report": 1})
        f = json.loads(r["frames"])
        print(f"web: frame time of the {scene} (rules and drawing), {f['frames']} frames at "
              f"{f['width']}x{f['height']}: median {f['median_ms']:.2f} ms, "
              f"90% {f['p90_ms']:.2f} ms, max {f['max_ms']:.2f} ms; the canvas calls alone: "
              f"median {f['draw_median_ms']:.2f} ms (the first second left out: its slowest "
              f"frame {f['first_second_max_ms']:.1f} ms)")
    finally:
        site.close()
        if not failed:
            shutil.rmtree(work, ignore_errors=True)
    for f in failed:
        print("FAIL:", f)
    if failed:
        print(f"(the profiles and chromium's log are in {work})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
