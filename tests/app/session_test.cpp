// What the front ends share: the scene a run opens when none is asked for (the desktop
// window, the headless runner and the browser page must agree on it).
#include "app/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(PickScene, TheFirstFrontSceneTheContentHasUnlessOneIsAsked) {
  struct Case {
    std::vector<std::string> present;
    std::string asked, expected;
  };
  const Case cases[] = {
      {{"meadow", "playground", "lifecycle"}, "", "meadow"},
      {{"game", "meadow"}, "", "game"},
      {{"title", "game", "meadow"}, "", "title"},
      {{"playground", "lifecycle"}, "", "playground"},
      {{"title", "meadow"}, "playground", "playground"},  // asked for, even if absent
      {{}, "", "title"},                                  // nothing there: the load says so
  };
  for (const Case& c : cases) {
    char name[] = "/tmp/snek-session-test-XXXXXX";
    const std::filesystem::path dir = mkdtemp(name);
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "other.json") << "{}";
    for (const std::string& s : c.present) std::ofstream(dir / "scenes" / (s + ".json")) << "{}";
    EXPECT_EQ(app::pick_scene(dir, c.asked), c.expected)
        << "with " << c.present.size() << " scenes, asked \"" << c.asked << "\"";
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
