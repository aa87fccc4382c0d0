/*
 * Converts text alignments to and from their names and keeps an image's fill amount within 0..1.
 */
#include "platform/ui/graphic.h"

#include <nlohmann/json.hpp>

#include "platform/render/registry.h"

namespace eng {

ENG_REGISTER_COMPONENT(Text);
ENG_REGISTER_COMPONENT(Image);

namespace {
// Both conversions use the TextAlign value as the index, so the order here must match the enum's
// values 0 to 8.
constexpr const char* kAlignNames[] = {"TopLeft", "Top",        "TopRight", "Left",       "Center",
                                       "Right",   "BottomLeft", "Bottom",   "BottomRight"};
}

void FieldTraits<TextAlign>::to_json(const TextAlign& v, Json& out, DumpContext&) {
  out = kAlignNames[static_cast<int>(v)];
}

bool FieldTraits<TextAlign>::from_json(TextAlign& v, const Json& in, LoadContext&,
                                       std::string& err) {
  if (in.is_string()) {
    for (int i = 0; i < 9; ++i)
      if (in == kAlignNames[i]) {
        v = static_cast<TextAlign>(i);
        return true;
      }
  }
  // Reached for a non-string as well as an unknown name; v keeps its old value.
  err =
      "expected one of TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, "
      "BottomRight";
  return false;
}

Graphic::Graphic() : seq_(next_creation_index()) {}

void Text::validate(std::vector<std::string>& problems) const {
  if (fontSize <= 0) problems.push_back("Text.fontSize must be above 0");
}

float Image::fill_amount() const {
  // Clamped on reading too, because fields() exposes fillAmount_ directly and a value set that way
  // bypasses set_fill_amount.
  return fillAmount_ >= 0 ? std::min(fillAmount_, 1.f) : 0.f;  // NaN fails the test: 0
}

void Image::set_fill_amount(float f) { fillAmount_ = f >= 0 ? std::min(f, 1.f) : 0.f; }

}  // namespace eng
