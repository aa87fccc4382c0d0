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
import base64
import fcntl
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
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

    def clear_reports(self):
        for name in os.listdir(self.reports):
            os.remove(os.path.join(self.reports, name))

    def read_reports(self):
        out = {}
        for name in os.listdir(self.reports):
            with open(os.path.join(self.reports, name), "rb") as f:
                out[name] = f.read()
        return out

    def wait_report(self, name, timeout=60):
        path = os.path.join(self.reports, name)
        deadline = time.time() + timeout
        while not os.path.exists(path):
            if time.time() > deadline:
                raise AssertionError(f"the page posted no {name} in {timeout} s")
            time.sleep(0.1)
        with open(path, "rb") as f:  # the server renames a whole report into place
            return f.read()

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


class Browser:
    """Chromium driven through its DevTools protocol on a pipe (--remote-debugging-pipe):
    mouse and touch input as the browser's own events, calls into the page, and pictures
    of what it shows. One page, opened at `url`."""

    def __init__(self, chromium, profile, url, size=(1280, 720)):
        to_browser, self._out = os.pipe()
        self._in, from_browser = os.pipe()
        # The browser reads commands on its fd 3 and writes answers on fd 4; both ends
        # are lifted above those numbers first so that neither dup2 clobbers the other.
        child = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_browser, from_browser)]
        for fd in (to_browser, from_browser):
            os.close(fd)

        def pipes_at_3_and_4():
            os.dup2(child[0], 3)
            os.dup2(child[1], 4)

        self.log = open(os.path.join(os.path.dirname(profile), "chromium.log"), "ab")
        self.proc = subprocess.Popen(
            chromium_command(chromium, profile, size) + ["--remote-debugging-pipe", url],
            stdout=self.log, stderr=self.log, start_new_session=True, pass_fds=(3, 4),
            preexec_fn=pipes_at_3_and_4)
        for fd in child:
            os.close(fd)
        self._next, self._answers, self._cv = 0, {}, threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        page = next(t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        # The window's size is not the page's: the page gets exactly `size`, and fingers.
        self.page("Emulation.setDeviceMetricsOverride", width=size[0], height=size[1],
                  deviceScaleFactor=1, mobile=False)
        self.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def _read(self):
        buf = b""
        while True:
            chunk = os.read(self._in, 1 << 16)
            if not chunk:
                return
            buf += chunk
            *messages, buf = buf.split(b"\0")
            for m in messages:
                msg = json.loads(m)
                if "id" in msg:
                    with self._cv:
                        self._answers[msg["id"]] = msg
                        self._cv.notify_all()

    def call(self, method, session=None, timeout=60, **params):
        with self._cv:
            self._next += 1
            ident = self._next
        msg = {"id": ident, "method": method, "params": params}
        if session:
            msg["sessionId"] = session
        os.write(self._out, json.dumps(msg).encode() + b"\0")
        with self._cv:
            if not self._cv.wait_for(lambda: ident in self._answers, timeout):
                raise AssertionError(f"chromium did not answer {method} in {timeout} s")
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise AssertionError(f"{method}: {answer['error']}")
        return answer["result"]

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def evaluate(self, expression):
        r = self.page("Runtime.evaluate", expression=expression, returnByValue=True)
        return r["result"].get("value")

    def wait_started(self, timeout=120):
        """Until the game has taken the page over (the loading card is gone)."""
        deadline = time.time() + timeout
        while not self.evaluate("!!(window.Module && Module._snek_frame && "
                                "document.getElementById('card').hidden)"):
            if time.time() > deadline:
                raise AssertionError(f"the game did not start in {timeout} s")
            time.sleep(0.2)

    def reload(self):
        self.evaluate("window.snekOldPage = true")
        self.page("Page.reload")
        deadline = time.time() + 60
        while self.evaluate("window.snekOldPage === true") is not False:
            if time.time() > deadline:
                raise AssertionError("the page did not reload")
            time.sleep(0.2)
        self.wait_started()

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.page("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      buttons=1 if kind == "mousePressed" else 0, clickCount=1)
            time.sleep(0.15)

    def touch(self, points, hold=0.15):
        """A finger down at the first point, moved through the others, then lifted."""
        (x, y), *path = points
        self.page("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        for x, y in path:
            time.sleep(0.05)
            self.page("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y}])
        time.sleep(hold)
        self.page("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def picture(self):
        return base64.b64decode(self.page("Page.captureScreenshot", format="png")["data"])

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except (AssertionError, OSError):
            pass
        stop_browser(self.proc)
        self.log.close()
        os.close(self._out)
        self._reader.join(5)
        if not self._reader.is_alive():
            os.close(self._in)


def chromium_command(chromium, profile, size=(1280, 720), scale=1):
    return [chromium, "--headless=new", f"--user-data-dir={profile}", "--no-first-run",
            "--no-default-browser-check", "--disable-extensions", "--mute-audio",
            "--hide-scrollbars", f"--window-size={size[0]},{size[1]}",
            f"--force-device-scale-factor={scale}", "--disable-background-timer-throttling",
            "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
            "--autoplay-policy=no-user-gesture-required",
            # Containers (CI's among them) often have a small /dev/shm and forbid the user
            # namespaces chromium's sandbox is built on; as root it refuses the sandbox
            # anyway. The browser opens nothing but our own page on the loopback address.
            "--disable-dev-shm-usage", "--no-sandbox"]


def stop_browser(proc):
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(15)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def open_page(site, chromium, profile, query, size=(1280, 720), scale=1, timeout=180):
    """Opens the page, waits for its "done" report and returns every report it posted."""
    site.clear_reports()
    url = f"http://127.0.0.1:{site.port}/?" + urllib.parse.urlencode(query)
    cmd = chromium_command(chromium, profile, size, scale) + [url]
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
        stop_browser(proc)
        log.close()
    return site.read_reports()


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


def dark_share(png, box):
    """The share of the pixels in box (x0, y0, x1, y1) that are dark."""
    w, h, ch, rows = decode_png(png)
    dark = total = 0
    for y in range(box[1], box[3], 2):
        for x in range(box[0], box[2], 2):
            r, g, b = rows[y][x * ch:x * ch + 3]
            dark += r + g + b < 250
            total += 1
    return dark / total


def until(check, timeout=30):
    """check() until it passes (returns without an AssertionError) or the time is up: a
    page under load draws and steps later than a player's next move would come."""
    deadline = time.time() + timeout
    while True:
        try:
            return check()
        except AssertionError:
            if time.time() > deadline:
                raise
            time.sleep(0.5)


def a_players_visit(site, chromium, work):
    """What a player does, with the browser's own mouse and touch events on the page as it
    opens (the front scene, real frame times): sees the title, turns the tutorial off in
    the options with the mouse, reloads the page, starts with a finger and crawls with the
    move stick. Places are those of the 1280 x 720 layout (docs/screenshots). Returns how
    far the snake crawled."""
    site.clear_reports()
    browser = Browser(chromium, os.path.join(work, "p5"),
                      f"http://127.0.0.1:{site.port}/?report=1")
    try:
        def dump(name):
            browser.evaluate(f'Module.ccall("snek_dump", null, ["string"], ["{name}"])')
            text = site.wait_report("dump_" + name)
            os.remove(os.path.join(site.reports, "dump_" + name))
            return json.loads(text)

        def tut(d):
            return component(d, "/Settings", "SaveInfo")["Tut"]

        def active(d, path):
            return next(o for o in d["objects"] if o["path"] == path)["active"]

        def head(d):
            return next(o for o in d["objects"] if o["path"] == "/Player/Snake/Head")["position"]

        def the_title_shows():
            picture = browser.picture()
            with open(os.path.join(work, "visit-title.png"), "wb") as f:
                f.write(picture)
            # The menu's three dark panels (Start, Options, Quit) are drawn where they
            # belong, on the light grass around them: the title shows, laid out for this size.
            for name, box in (("Start", (520, 450, 760, 490)), ("Options", (520, 532, 760, 568)),
                              ("Quit", (520, 604, 760, 640))):
                assert dark_share(picture, box) > 0.5, f"no {name} button on the title"
            assert dark_share(picture, (520, 500, 760, 520)) < 0.2, "the title's buttons run together"

        def in_state(name, test, what):
            def check():
                d = dump(name)
                assert test(d), what
                return d
            return check

        browser.wait_started()
        title = dump("title")
        assert title["scene"] == "title", title["scene"]
        until(the_title_shows)

        browser.click(640, 550)     # Options
        until(in_state("options", lambda d: active(d, "/Markers/Opts"), "the options did not open"))
        browser.click(760, 300)     # the tutorial's on/off
        changed = until(in_state("switched", lambda d: tut(d) != tut(title),
                                 "the options' tutorial button changed nothing"))
        browser.click(640, 515)     # Close
        until(in_state("closed", lambda d: not active(d, "/Markers/Opts"), "the options stay open"))

        browser.reload()
        reloaded = dump("reloaded")
        assert reloaded["scene"] == "title", reloaded["scene"]
        assert tut(reloaded) == tut(changed), "the tutorial setting did not survive the reload"

        browser.touch([(640, 470)])  # Start, with a finger
        # With the tutorial off, Start opens the game itself.
        game = until(in_state("started", lambda d: d["scene"] != "title", "Start did nothing"), 60)
        assert game["scene"] == "game", game["scene"]

        def crawls():
            start = head(dump("before"))
            # The move stick (bottom left), pushed straight up and held.
            browser.touch([(170, 550), (170, 520), (170, 470)], hold=2.0)
            end = head(dump("after"))
            distance = ((end[0] - start[0]) ** 2 + (end[1] - start[1]) ** 2) ** 0.5
            assert distance > 1.0, f"the snake crawled {distance:.2f} units on the move stick"
            return distance

        distance = until(crawls, 20)
        assert "error" not in site.read_reports(), site.read_reports().get("error")
        return distance
    finally:
        browser.close()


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

        try:
            crawled = a_players_visit(site, a.chromium, work)
            print("web: a player's visit (the title, the options with the mouse, a reload, "
                  f"the game with a finger; the snake crawled {crawled:.1f} units): ok")
        except (AssertionError, KeyError, StopIteration, OSError, ValueError) as e:
            failed.append(f"a player's visit: {e!r}")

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
