// The sound recipes: every clip the game names is made, at its catalogue length, at a
// moderate level, without clicks at its edges or at its loop point; a broken recipe is
// a clear error naming what is wrong.
#ifdef SNEK_WINDOW

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/sdl/synth.h"
#include "platform/audio/audio.h"

using app::sdl::Recipes;
using app::sdl::synthesize;
using eng::Json;

namespace {

const std::filesystem::path kRoot = SNEK_SOURCE_DIR;
constexpr int kRate = 22050;  // half the device rate: the same shapes, made twice as fast

// Largest change between neighbouring frames of one channel, ignoring the frames near the
// loop point.
float largest_step(const std::vector<float>& s, int ch) {
  float top = 0;
  for (size_t i = 2 + ch; i < s.size(); i += 2) top = std::max(top, std::fabs(s[i] - s[i - 2]));
  return top;
}

TEST(Recipes, EveryClipOfTheCatalogueIsMadeAtItsLengthWithoutClicks) {
  eng::ClipCatalogue cat;
  std::string err;
  ASSERT_TRUE(cat.load_file(kRoot / "assets/audio/clips.json", err)) << err;
  Recipes rec;
  ASSERT_TRUE(rec.load_file(kRoot / "assets/audio/recipes.json", err)) << err;
  ASSERT_FALSE(cat.clips().empty());
  for (auto& [name, info] : cat.clips()) {
    SCOPED_TRACE(name);
    const Json* r = rec.find(name);
    ASSERT_NE(r, nullptr) << "no recipe";
    std::vector<float> pcm;
    ASSERT_TRUE(synthesize(*r, info.length, kRate, pcm, err)) << err;
    const size_t frames = pcm.size() / 2;
    EXPECT_EQ(frames, static_cast<size_t>(std::lround(info.length * kRate)));
    float peak = 0;
    double energy = 0;
    for (float v : pcm) peak = std::max(peak, std::fabs(v)), energy += v * v;
    // Moderate: never near full scale, and clearly audible.
    EXPECT_LE(peak, 0.6f);
    EXPECT_GT(std::sqrt(energy / pcm.size()), 0.01);
    const bool loop = r->value("loop", false);
    for (int ch = 0; ch < 2; ++ch) {
      const float first = pcm[ch], last = pcm[2 * (frames - 1) + ch];
      if (loop) {
        // The seam is no bigger a jump than the sound makes by itself anywhere else.
        EXPECT_LE(std::fabs(first - last), 1.5f * largest_step(pcm, ch) + 1e-4f) << "seam";
      } else {
        EXPECT_LT(std::fabs(first), 1e-3f) << "starts with a click";
        EXPECT_LT(std::fabs(last), 1e-3f) << "ends with a click";
      }
    }
  }
}

TEST(Recipes, TheSameRecipeAlwaysMakesTheSameSound) {
  const Json r = Json::parse(R"({"layers": [{"wave": "noise", "seed": 4,
      "filter": {"type": "bandpass", "freq": 900, "to": 3000}}]})");
  std::vector<float> a, b;
  std::string err;
  ASSERT_TRUE(synthesize(r, 0.3, kRate, a, err)) << err;
  ASSERT_TRUE(synthesize(r, 0.3, kRate, b, err)) << err;
  EXPECT_EQ(a, b);
}

TEST(Recipes, NotesFallOnTheirBeatsAndRepeatToTheEnd) {
  // At 120 beats a minute, one short blip on each beat of a two-beat phrase.
  const Json r = Json::parse(R"({"tempo": 120, "layers": [{"wave": "sine", "repeat": true,
      "notes": [["A4", 0.1], ["-", 0.9], ["A5", 0.1], ["-", 0.9]], "release": 0.005}]})");
  std::vector<float> pcm;
  std::string err;
  ASSERT_TRUE(synthesize(r, 2.0, kRate, pcm, err)) << err;
  auto loud = [&](double t0, double t1) {
    float top = 0;
    for (long i = std::lround(t0 * kRate); i < std::lround(t1 * kRate); ++i)
      top = std::max(top, std::fabs(pcm[2 * i]));
    return top;
  };
  for (double beat : {0.0, 0.5, 1.0, 1.5}) {
    EXPECT_GT(loud(beat, beat + 0.05), 0.2f) << beat;
    EXPECT_LT(loud(beat + 0.1, beat + 0.48), 0.01f) << beat;
  }
}

TEST(Recipes, BrokenRecipesSayWhatIsWrong) {
  const struct {
    const char* recipe;
    const char* says;
  } cases[] = {
      {R"({"layers": []})", "\"layers\""},
      {R"({"layers": [{"wave": "sin"}]})", "unknown wave \"sin\""},
      {R"({"layers": [{"wave": "sine", "freq": -3}]})", "layer 1: \"freq\""},
      {R"({"layers": [{"wave": "sine"}, {"wave": "sine", "gain": "loud"}]})",
       "layer 2: \"gain\" must be a number"},
      {R"({"layers": [{"wave": "noise", "filter": {"type": "comb"}}]})", "unknown filter"},
      {R"({"layers": [{"notes": [["C4", 1]]}]})", "\"tempo\""},
      {R"({"tempo": 90, "layers": [{"notes": [["H4", 1]]}]})", "\"H4\" is not a note"},
      {R"({"layers": [{"wave": "sine", "volume": 1}]})", "unknown key \"volume\""},
      {R"({"layers": [{"wave": "sine", "gain": 0}]})", "makes no sound"},
      {R"({"peak": 3, "layers": [{"wave": "sine"}]})", "\"peak\""},
  };
  for (auto& c : cases) {
    std::vector<float> pcm{1, 2, 3};
    std::string err;
    EXPECT_FALSE(synthesize(Json::parse(c.recipe), 0.5, kRate, pcm, err)) << c.recipe;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.recipe << " -> " << err;
    EXPECT_TRUE(pcm.empty());
  }
  Recipes rec;
  std::string err;
  EXPECT_FALSE(rec.load_json(Json::parse(R"({"recipe": {}})"), "recipes.json", err));
  EXPECT_NE(err.find("recipes.json"), std::string::npos) << err;
}

}  // namespace

#endif  // SNEK_WINDOW
