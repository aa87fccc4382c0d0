// A component that records every call it receives, for lifecycle and frame-order tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace test_support {

// One log shared by every Probe in the process. It outlives engines and scenes, so a test clears
// it before the part it measures.
inline std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

class Probe : public eng::Component {
  ENG_COMPONENT(Probe)
 public:
  std::string label = "p";
  int counter = 0;
  eng::Ref<eng::GameObject> target;
  eng::Ref<Probe> buddy;
  std::vector<int> numbers;

  // The names given here are the keys that scene files, prefab overrides and assignments use;
  // \"speed\", which is not among them, is a load error.
  template <class V>
  void fields(V& v) {
    v("label", label);
    v("counter", counter);
    v("target", target);
    v("buddy", buddy);
    v("numbers", numbers);
  }

  void log(const std::string& what) { calls().push_back(label + "." + what); }
  void awake() override { log("awake"); }
  void on_enable() override { log("enable"); }
  void start() override { log("start"); }
  void update() override {
    ++counter;
    log("update");
  }
  void on_disable() override { log("disable"); }
  void on_destroy() override { log("destroy"); }
};

}  // namespace test_support
