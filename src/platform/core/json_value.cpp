/*
 * Holds each value as its own heap-allocated Json, so copying duplicates the whole tree and two
 * JsonValues never share one.
 */
#include "platform/core/json_value.h"

#include <nlohmann/json.hpp>

namespace eng {

JsonValue::JsonValue() : v_(std::make_unique<Json>()) {}
JsonValue::JsonValue(const Json& v) : v_(std::make_unique<Json>(v)) {}
JsonValue::JsonValue(Json&& v) : v_(std::make_unique<Json>(std::move(v))) {}
JsonValue::JsonValue(const JsonValue& o) : v_(std::make_unique<Json>(*o.v_)) {}
// The moved-from value is left null rather than empty-handed.
JsonValue::JsonValue(JsonValue&& o) noexcept : v_(std::make_unique<Json>(std::move(*o.v_))) {}
JsonValue& JsonValue::operator=(const JsonValue& o) {
  *v_ = *o.v_;
  return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& o) noexcept {
  // Swapping leaves o with this object's old Json, so v_ is not left null by the move.
  v_.swap(o.v_);
  return *this;
}
JsonValue::~JsonValue() = default;

}  // namespace eng
