/*
 * Gathers or looks up a component's fields by passing visit_fields a small visitor that turns each
 * callback into a FieldSlot of borrowed pointers, copying no field values.
 */
#include "platform/core/fields_util.h"

namespace eng {

namespace {
struct Lister final : FieldVisitor {
  std::vector<FieldSlot>* out;
  void field(const char* name, void* value, const FieldType& type) override {
    out->push_back({name, value, &type});
  }
};
struct Finder final : FieldVisitor {
  const std::string* name;
  FieldSlot* out;
  bool found = false;
  void field(const char* n, void* value, const FieldType& type) override {
    // The callback cannot stop the walk, so found makes the first of duplicate names win.
    if (!found && *name == n) {
      *out = {n, value, &type};
      found = true;
    }
  }
};
}  // namespace

std::vector<FieldSlot> list_fields(Component& c) {
  std::vector<FieldSlot> out;
  Lister l;
  l.out = &out;
  c.visit_fields(l);
  return out;
}

// On false, out keeps what the caller had in it.
bool find_field(Component& c, const std::string& name, FieldSlot& out) {
  Finder f;
  f.name = &name;
  f.out = &out;
  c.visit_fields(f);
  return f.found;
}

}  // namespace eng
