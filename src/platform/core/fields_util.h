// Walking a component's field list by name; shared by the loader, instantiate, the
// dump and --set.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace eng {

struct FieldSlot {
  const char* name;
  void* value;
  const FieldType* type;
};

std::vector<FieldSlot> list_fields(Component& c);
// nullptr when the component has no field of that name.
bool find_field(Component& c, const std::string& name, FieldSlot& out);

}  // namespace eng
