// The end of the application: every enabled component is disabled while the whole
// scene is still alive, and nothing that was already disabled is told twice.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "probe.h"

using eng::Engine;
using test_support::calls;
using test_support::Probe;
using Calls = std::vector<std::string>;

namespace {

// Checks on disable that the rest of the scene can still be reached.
class Witness : public eng::Component {
  ENG_COMPONENT(Witness)
 public:
  eng::Ref<Probe> other;
  void on_disable() override {
    calls().push_back(std::string("witness sees ") + (other ? other->label : "nothing"));
  }
};

TEST(Teardown, TheEndOfTheApplicationDisablesWhatIsEnabled) {
  auto e = std::make_unique<Engine>();
  auto* a = e->create_object("A");
  auto* pa = a->add_component<Probe>();
  pa->label = "a";
  auto* b = e->create_object("B");
  b->add_component<Probe>()->label = "b";
  auto* off = e->create_object("Off");
  off->add_component<Probe>()->label = "off";
  off->set_active(false);
  auto* w = e->create_object("W")->add_component<Witness>();
  w->other = pa;
  e->step(0.1f);
  calls().clear();

  e.reset();
  EXPECT_EQ(calls(), (Calls{"a.disable", "b.disable", "witness sees a"}))
      << "in creation order, once each, with the scene still alive";
}

}  // namespace
