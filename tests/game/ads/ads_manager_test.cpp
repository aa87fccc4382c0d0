// The ad display: the service starts with the authored identifier and test mode, each
// request reaches it, and the game runs the same whatever the service does.
#include "game/ads/ads_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/ads/ads.h"
#include "platform/core/state.h"

using game::AdsManager;

namespace {

// A service that never finishes starting and never shows anything; it only notes what
// it was asked.
class SilentService : public eng::AdService {
 public:
  explicit SilentService(int& asked) : asked_(asked) {}
  void start(const std::string&, bool) override { ++asked_; }
  void show() override { ++asked_; }

 private:
  int& asked_;
};

}  // namespace

// Asks for an ad every half second through the global handle, as the burrow and the
// score screen do, and keeps going whatever happens to the ad.
class AdCaller : public eng::Component {
  ENG_COMPONENT(AdCaller)
 public:
  int frames = 0;
  int asked = 0;
  template <class V>
  void fields(V& v) {
    v("frames", frames);
    v("asked", asked);
  }
  void update() override {
    ++frames;
    if (frames % 30 == 0 && AdsManager::am) {
      AdsManager::am->DisplayIAd();
      ++asked;
    }
  }
};
ENG_REGISTER_COMPONENT(AdCaller);

namespace {

eng::Json ads_scene(bool testmode) {
  return {{"objects",
           {{{"name", "Ads"}, {"components", {{{"type", "AdsManager"}, {"Testmode", testmode}}}}},
            {{"name", "Caller"}, {"components", {{{"type", "AdCaller"}}}}}}}};
}

TEST(AdsManager, StartsTheServiceBeforeTheFirstFrameWithTheAuthoredSettings) {
  for (bool testmode : {true, false}) {
    eng::Engine e;
    e.load_scene_json("ads", ads_scene(testmode));
    const eng::NullAdService* s = eng::Ads::of(e).null_service();
    ASSERT_NE(s, nullptr) << "this build shows no ads";
    EXPECT_EQ(s->starts(), 0) << "not before the first frame";
    e.step(1.f / 60);
    EXPECT_EQ(s->starts(), 1);
    EXPECT_EQ(s->test_mode(), testmode);
    EXPECT_EQ(s->game_id(), AdsManager::am->projectID);
    EXPECT_EQ(s->game_id().size(), 7u);
  }
}

TEST(AdsManager, EachRequestReachesTheServiceAndShowsInTheDump) {
  eng::Engine e;
  e.load_scene_json("ads", ads_scene(true));
  AdsManager::am->DisplayIAd();  // before the service was started: asked all the same
  for (int i = 0; i < 60; ++i) e.step(1.f / 60);
  const eng::NullAdService* s = eng::Ads::of(e).null_service();
  EXPECT_EQ(s->requests(), 3);

  auto dump = eng::dump_state(e);
  const auto& ads = dump["objects"][0]["components"][0];
  ASSERT_EQ(ads["type"], "AdsManager");
  EXPECT_EQ(ads["serviceStarts"], 1);
  EXPECT_EQ(ads["adRequests"], 3);
  EXPECT_EQ(ads["Testmode"], true);

  // The service belongs to the engine: a later scene's manager shows the run's totals.
  e.load_scene_json("later", ads_scene(true));
  EXPECT_EQ(AdsManager::am->adRequests, 3);
}

TEST(AdsManager, TheGameGoesOnTheSameWhateverTheService) {
  auto run = [](bool silent, int* asked) {
    eng::Engine e;
    if (silent) eng::Ads::of(e).use(std::make_unique<SilentService>(*asked));
    e.load_scene_json("ads", ads_scene(true));
    for (int i = 0; i < 120; ++i) e.step(1.f / 60);
    auto dump = eng::dump_state(e);
    auto& ads = dump["objects"][0]["components"][0];
    ads.erase("serviceStarts");
    ads.erase("adRequests");
    return dump;
  };
  int asked = 0;
  auto shown = run(false, nullptr);
  auto never_ready = run(true, &asked);
  EXPECT_EQ(asked, 1 + 4) << "one start and every request reached the silent service";
  EXPECT_EQ(shown, never_ready);
  EXPECT_EQ(shown["objects"][1]["components"][0]["frames"], 120);
}

TEST(AdsManager, TheIdentifierMustBeSevenDigits) {
  struct Case {
    const char* id;
    bool ok;
  };
  for (auto [id, ok] : {Case{"1234567", true}, Case{"123456", false}, Case{"12345678", false},
                        Case{"12a4567", false}, Case{"", false}}) {
    AdsManager m;
    m.projectID = id;
    std::vector<std::string> problems;
    m.validate(problems);
    EXPECT_EQ(problems.empty(), ok) << id;
  }
}

}  // namespace
