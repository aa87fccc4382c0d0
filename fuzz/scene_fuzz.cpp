// Feeds arbitrary bytes to the scene loader as a scene file. Any input must either load
// (and then dump and run a few frames) or be refused with a message; nothing may crash,
// hang or throw anything but a SceneError.
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSNEK_FUZZ=ON \
//         -DSNEK_TESTS=OFF -DSNEK_BENCH=OFF -DSNEK_WINDOW=OFF
//   ninja -C build-fuzz scene_fuzz
//   build-fuzz/scene_fuzz -max_total_time=600 corpus-dir fuzz/corpus/scene
//
// Prefabs ("prefab": "mouse", "prefab:mouse") come from the project's own content folder,
// so mutations reach the instance and override paths too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/state.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

// Values an author (or an attacker) could put anywhere: every JSON type, numbers at and
// past the edges of float and int, paths with huge indices, and deep nesting.
eng::Json odd_value(std::mt19937& rng) {
  static const char* kTexts[] = {"", "x", "/", "..", "#", "prefab:", "prefab:mouse",
                                 "/Player#99999999999", "/A#2147483648", "../../..",
                                 ":SpriteRenderer", "#ff00zz", "prefab:../x", "/a/b:Nope"};
  switch (rng() % 14) {
    case 0: return nullptr;
    case 1: return rng() % 2 == 0;
    case 2: return 1e39;
    case 3: return -1e39;
    case 4: return 2147483648LL;
    case 5: return -2147483649LL;
    case 6: return 18446744073709551615ULL;
    case 7: return -1;
    case 8: return 0;
    case 9: return 2000000000;
    case 10: return eng::Json::array();
    case 11: return eng::Json::object();
    case 12: {
      eng::Json deep = eng::Json::array();
      for (int i = 0; i < 300; ++i) deep = eng::Json::array({deep});
      return deep;
    }
    default: return kTexts[rng() % (sizeof kTexts / sizeof *kTexts)];
  }
}

void collect(eng::Json& j, std::vector<eng::Json*>& out) {
  out.push_back(&j);
  if (j.is_object() || j.is_array())
    for (auto& v : j) collect(v, out);
}

}  // namespace

// Half the time a mutation that keeps the document JSON: one value somewhere is replaced
// by an odd one, copied from elsewhere, or removed. Byte-level mutation alone seldom gets
// past the parser, and never turns a string into a number.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  std::mt19937 rng(seed);
  eng::Json doc = eng::Json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded() || rng() % 2 == 0) return LLVMFuzzerMutate(data, size, max_size);
  std::vector<eng::Json*> nodes;
  collect(doc, nodes);
  eng::Json* target = nodes[rng() % nodes.size()];
  switch (rng() % 4) {
    case 0:
      *target = odd_value(rng);
      break;
    case 1:
      *target = eng::Json(*nodes[rng() % nodes.size()]);
      break;
    case 2:
      if (target->is_object() && !target->empty()) {
        auto it = target->begin();
        std::advance(it, rng() % target->size());
        target->erase(it.key());
      } else if (target->is_array() && !target->empty()) {
        target->erase(rng() % target->size());
      }
      break;
    default:
      if (target->is_object()) (*target)[rng() % 2 ? "name" : "enabled"] = odd_value(rng);
      else if (target->is_array()) target->push_back(odd_value(rng));
      else *target = odd_value(rng);
  }
  std::string text = doc.dump();
  if (text.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memcpy(data, text.data(), text.size());
  return text.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Json doc = eng::Json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  eng::Engine::Config cfg;
  cfg.content_dir = SNEK_SOURCE_DIR;
  eng::Engine e(cfg);
  try {
    e.load_scene_json("fuzz", doc);
  } catch (const eng::SceneError& ex) {
    if (std::string(ex.what()).empty()) {
      std::fprintf(stderr, "scene_fuzz: refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  (void)eng::dump_state(e).dump();
  try {
    for (int i = 0; i < 3; ++i) e.step(1.f / 60.f);
  } catch (const eng::SceneError&) {
    // A scene load asked for by a component may be refused; that is reported, not a crash.
  }
  return 0;
}
