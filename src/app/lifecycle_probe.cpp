// A component for the "lifecycle" scene: it counts the calls it receives and runs a
// routine that switches another object on and off, so the lifecycle can be watched
// from the command line with --dump.
#include "platform/core/engine.h"

namespace app {

class LifecycleProbe : public eng::Component {
  ENG_COMPONENT(LifecycleProbe)
 public:
  int awakes = 0, enables = 0, starts = 0, updates = 0, disables = 0, steps = 0;
  float toggleEvery = 1;  // seconds between switches of `toggled`
  eng::Ref<eng::GameObject> toggled;
  float destroyAfter = -1;          // destroys `toggled` after this many seconds (< 0: never)
  std::vector<std::string> events;  // "frame:call", the first calls only

  template <class V>
  void fields(V& v) {
    v("awakes", awakes);
    v("enables", enables);
    v("starts", starts);
    v("updates", updates);
    v("disables", disables);
    v("steps", steps);
    v("toggleEvery", toggleEvery);
    v("toggled", toggled);
    v("destroyAfter", destroyAfter);
    v("events", events);
  }

  void awake() override { note("awake", ++awakes); }
  void on_enable() override { note("enable", ++enables); }
  void start() override {
    note("start", ++starts);
    start_routine("Toggle", Toggle());
    if (destroyAfter >= 0 && toggled) engine().destroy(toggled.get(), destroyAfter);
  }
  void update() override { note("update", ++updates); }
  void on_disable() override { note("disable", ++disables); }

 private:
  void note(const char* what, int count) {
    if (count <= 2) events.push_back(std::to_string(engine().frame()) + ":" + what);
  }
  eng::Routine Toggle() {
    for (;;) {
      co_await eng::seconds(toggleEvery);
      ++steps;
      if (toggled) toggled->set_active(!toggled->active_self());
    }
  }
};

ENG_REGISTER_COMPONENT(LifecycleProbe);

}  // namespace app
