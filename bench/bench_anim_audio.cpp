// Frame cost of animators and sound sources: idle animators (their bools clear, the
// usual state of a sleeping or resting creature), animators looping a clip, and sources
// with live voices.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"

namespace {

// Times engine frames of 1/60 s under two loads. For animators, creatures() writes a JSON scene of
// parent objects, each with an Animator and a child named Body, whose BenchLook gives the clip's
// tracks fields to write; BM_Animators loads it and steps. For sound, BM_SourcesWithLiveVoices
// builds looping sources in code and adds one-shots between steps. Each benchmark has its own
// engine, so runs share no scene.
class BenchLook : public eng::Component {
  ENG_COMPONENT(BenchLook)
 public:
  eng::Color color;
  std::string sprite = "idle";
  template <class V>
  void fields(V& v) {
    v("color", color);
    v("sprite", sprite);
  }
};
ENG_REGISTER_COMPONENT(BenchLook);

// Each object gets its own copy of one clip. The clip names IsMoving as its bool, so the moving
// argument alone separates the looping case from the idle one; Peck stays false and has no clip.
eng::Json creatures(int n, bool moving) {
  eng::Json clip = eng::Json::parse(R"({"name": "walk", "bool": "IsMoving", "loop": true,
    "length": 0.5, "tracks": [
      {"path": "Body", "property": "scale", "keys": [[0, 1], [0.25, 1.1], [0.5, 1]]},
      {"path": "Body", "component": "BenchLook", "field": "color",
       "keys": [[0, [1, 1, 1]], [0.5, [0.8, 0.8, 0.8]]]},
      {"path": "Body", "component": "BenchLook", "field": "sprite",
       "keys": [[0, "walk1"], [0.25, "walk2"]]}]})");
  eng::Json objects = eng::Json::array();
  for (int i = 0; i < n; ++i) {
    objects.push_back(
        {{"name", "Mouse"},
         {"components",
          eng::Json::array({eng::Json{{"type", "Animator"},
                                      {"bools", {{"IsMoving", moving}, {"Peck", false}}},
                                      {"clips", eng::Json::array({clip})}}})},
         {"children",
          eng::Json::array(
              {eng::Json{{"name", "Body"},
                         {"components", eng::Json::array({eng::Json{{"type", "BenchLook"}}})}}})}});
  }
  return {{"objects", objects}};
}

void BM_Animators(benchmark::State& st) {
  eng::Engine e;
  e.load_scene_json("bench", creatures(static_cast<int>(st.range(0)), st.range(1) != 0));
  // Five untimed frames keep the first steps after the load out of the measurement.
  for (int i = 0; i < 5; ++i) e.step(1.f / 60);
  for (auto _ : st) e.step(1.f / 60);
  st.SetItemsProcessed(st.iterations() * st.range(0));
  st.SetLabel(st.range(1) ? "looping" : "idle");
}
BENCHMARK(BM_Animators)->ArgsProduct({{100, 1000}, {0, 1}});

void BM_SourcesWithLiveVoices(benchmark::State& st) {
  eng::Engine e;
  std::vector<eng::AudioSource*> src;
  for (int i = 0; i < st.range(0); ++i) {
    auto* s = e.create_object("Speaker")->add_component<eng::AudioSource>();
    s->clip = eng::AudioClip{"hum", 2.0};
    s->loop = true;
    s->Play();
    src.push_back(s);
  }
  // Rotates the one-shots: at frame 3 with 40 sources they go to 3, 13, 23 and 33. A source's turn
  // returns after 10 frames, sooner than the 18 that 0.3 s lasts.
  int frame = 0;
  for (auto _ : st) {
    // A one-shot on every tenth source each frame, as creature calls come and go.
    for (size_t i = frame % 10; i < src.size(); i += 10)
      src[i]->PlayOneShot(eng::AudioClip{"squeak", 0.3});
    ++frame;
    e.step(1.f / 60);
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_SourcesWithLiveVoices)->Arg(40)->Arg(400);

}  // namespace

BENCHMARK_MAIN();
