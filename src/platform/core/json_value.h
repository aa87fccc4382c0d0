// A JSON value held by pointer, with the copy and move of a plain value, so that a header
// can keep one as a member while seeing only the library's forward declaration.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace eng {

using Json = nlohmann::json;

class JsonValue {
 public:
  JsonValue();  // null
  JsonValue(const Json& v);
  JsonValue(Json&& v);
  JsonValue(const JsonValue& o);
  JsonValue(JsonValue&& o) noexcept;
  JsonValue& operator=(const JsonValue& o);
  JsonValue& operator=(JsonValue&& o) noexcept;
  ~JsonValue();

  const Json& get() const { return *v_; }
  Json& get() { return *v_; }
  const Json* operator->() const { return v_.get(); }
  Json* operator->() { return v_.get(); }
  operator const Json&() const { return *v_; }

 private:
  std::unique_ptr<Json> v_;  // never null, also after a move
};

}  // namespace eng
