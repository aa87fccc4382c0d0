// The executable's two front ends end to end: a headless screenshot with no display at
// all, and the window (on SDL's dummy video and audio drivers) driven by an input script.
#ifdef SNEK_WINDOW

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/sdl/window.h"
#include "app_fixture.h"
#include "platform/core/field.h"
#include "platform/storage/files.h"

using test_support::blue;
using test_support::green;
using test_support::red;

namespace {

const char* kTiny = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#204020"}]},
  {"name": "Block", "components": [{"type": "SpriteRenderer", "sprite": "block", "size": [2, 2],
                                    "color": [1, 0.5, 0, 1]}]},
  {"name": "Pad", "components": [
     {"type": "Canvas", "renderMode": "ScreenSpaceOverlay"}],
   "children": [{"name": "Poke", "components": [{"type": "Button", "controlName": "poke"}]}]}
]})";

struct RunTest : ::testing::Test {
  test_support::TempContent content;
  void SetUp() override {
    content.write("scenes/tiny.json", kTiny);
    std::filesystem::create_directories(content.dir / "assets" / "audio");
    for (const char* f : {"assets/audio/clips.json", "assets/audio/recipes.json"})
      std::filesystem::copy_file(std::filesystem::path(SNEK_SOURCE_DIR) / f, content.dir / f);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  app::Options options() {
    app::Options o;
    o.content = content.dir.string();
    o.data_dir = (content.dir / "data").string();
    o.scene = "tiny";
    return o;
  }
  // The centre pixel of a PNG, and its size.
  uint32_t centre(const std::filesystem::path& file, int& w, int& h) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return w = h = 0, 0;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
    w = c->w, h = c->h;
    uint32_t p = static_cast<const uint32_t*>(c->pixels)[(h / 2) * (c->pitch / 4) + w / 2];
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
    return p;
  }
};

TEST_F(RunTest, AHeadlessScreenshotNeedsNoDisplayAndTakesTheGivenSize) {
  app::Options o = options();
  o.headless = true;
  o.seconds = 0.2;
  o.size = "400x240";
  o.screenshot = (content.dir / "shot.png").string();
  ASSERT_EQ(app::run(o, "snek"), 0);
  int w = 0, h = 0;
  uint32_t p = centre(o.screenshot, w, h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 240);
  EXPECT_GT(red(p), 240);  // the orange block sits in the middle
  EXPECT_NEAR(green(p), 128, 3);
  EXPECT_LT(blue(p), 10);

  // Into a folder that is not there: said before the run, and a usage error.
  ::testing::internal::CaptureStderr();
  o.screenshot = (content.dir / "missing" / "shot.png").string();
  EXPECT_EQ(app::run(o, "snek"), 2);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("missing"), std::string::npos) << err;
}

TEST_F(RunTest, AScreenshotThatCannotBeWrittenFailsTheRunAndLeavesNoPicture) {
  app::Options o = options();
  o.headless = true;
  o.frames = 2;
  o.screenshot = (content.dir / "shot.png").string();
  // The write stops short of the rename, as on a full disk or a crash.
  eng::storage::set_before_rename_hook([](const std::filesystem::path&) { return false; });
  ::testing::internal::CaptureStderr();
  int code = app::run(o, "snek");
  std::string err = ::testing::internal::GetCapturedStderr();
  eng::storage::set_before_rename_hook(nullptr);
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("--screenshot"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(o.screenshot));
}

TEST_F(RunTest, TheWindowPlaysAScriptAndStopsAfterItsFrames) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  content.write("input.txt", "0 hold poke\n0.1 release poke\n0.2 dump " +
                                 (content.dir / "mid.json").string() + "\n0.25 key escape\n");
  app::Options o = options();
  o.frames = 30;
  o.size = "320x200";
  o.input_file = (content.dir / "input.txt").string();
  o.screenshot = (content.dir / "window.png").string();
  o.dump = (content.dir / "end.json").string();
  ASSERT_EQ(app::run(o, "snek"), 0);
  EXPECT_TRUE(std::filesystem::exists(content.dir / "mid.json"));
  std::ifstream end(content.dir / "end.json");
  eng::Json doc = eng::Json::parse(end, nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  EXPECT_EQ(doc["frame"], 30);
  int w = 0, h = 0;
  uint32_t p = centre(o.screenshot, w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_GT(red(p), 240);

  // A script naming a control the scene does not have ends the run with exit code 1.
  content.write("bad.txt", "0 press nothing\n");
  o.input_file = (content.dir / "bad.txt").string();
  o.screenshot.clear();
  o.dump.clear();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(app::run(o, "snek"), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no control named \"nothing\""), std::string::npos) << err;
}

// A game played in the window steps at the fixed frame time whatever the machine's pace,
// so its recording, played headless, ends in the very same state.
TEST_F(RunTest, AWindowGameRecordedReplaysHeadlessToTheSameState) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  content.write("input.txt", "0.05 hold poke\n0.2 release poke\n0.3 press poke\n0.35 key escape\n");
  app::Options o = options();
  o.frames = 45;
  o.size = "320x200";
  o.input_file = (content.dir / "input.txt").string();
  o.record = (content.dir / "rec.txt").string();
  o.hash = 0;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(app::run(o, "snek"), 0);
  const std::string window_hash = ::testing::internal::GetCapturedStdout();
  ASSERT_NE(window_hash.find("hash 45 "), std::string::npos) << window_hash;

  app::Options r = options();
  r.scene.clear();  // the recording names it
  r.headless = true;
  r.frames = 45;
  r.input_file = o.record;
  r.hash = 0;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(app::run(r, "snek"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), window_hash);
}

TEST_F(RunTest, TheWindowCapsAStallAndStandsStillOutOfFocus) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  eng::Engine e(eng::Engine::Config{content.dir, content.dir / "data", 1});
  std::vector<double> times;  // run time before each frame
  std::thread later;
  app::sdl::WindowRun hooks;
  hooks.size = {320, 200};
  hooks.frames = 40;
  hooks.prepare = [&] {
    e.load_scene_now("tiny");
    return -1;
  };
  std::vector<Uint64> clock;  // the real time of each
  hooks.before_frame = [&](double now) {
    times.push_back(now);
    clock.push_back(SDL_GetPerformanceCounter());
    if (times.size() == 10) SDL_Delay(300);  // a stall: a slow disk, a dragged window
    // One just before the end owes several steps: the run still stops at its frame count.
    if (times.size() == 38) SDL_Delay(100);
    if (times.size() == 20) {
      // The window loses focus for 400 ms.
      SDL_Event lost{};
      lost.type = SDL_WINDOWEVENT;
      lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&lost);
      later = std::thread([] {
        SDL_Delay(400);
        SDL_Event back{};
        back.type = SDL_WINDOWEVENT;
        back.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&back);
      });
    }
    return -1;
  };
  ASSERT_EQ(app::sdl::run_window(e, hooks), 0);
  later.join();
  ASSERT_EQ(times.size(), 40u);
  const double wall = static_cast<double>(clock.back() - clock.front()) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
  // The frame after the stall is no longer than the cap.
  EXPECT_LE(times[10] - times[9], app::sdl::kMaxFrameTime + 1e-6);
  // No frame spans the time out of focus: the game did not move meanwhile.
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_LE(times[i] - times[i - 1], app::sdl::kMaxFrameTime + 1e-6) << i;
  // The stall beyond the cap and the time away are not played.
  EXPECT_GT(wall - (times.back() - times.front()), 0.55);
  EXPECT_EQ(e.frame(), 40);
}

}  // namespace

#endif  // SNEK_WINDOW
