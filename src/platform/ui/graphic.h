// What a canvas draws: texts and images, each in its object's RectTransform rectangle
// (an element without one has a 100 x 100 rectangle centred on its position).
#pragma once

#include <string>

#include "platform/backend/backend.h"
#include "platform/core/engine.h"
#include "platform/render/sprite.h"

namespace eng {

template <>
struct FieldTraits<TextAlign> : PlainFieldTraits<TextAlign> {
  static const char* name() { return "text alignment"; }
  static void to_json(const TextAlign& v, Json& out, DumpContext&);
  // "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom",
  // "BottomRight".
  static bool from_json(TextAlign& v, const Json& in, LoadContext&, std::string& err);
};

class Graphic : public Component {
 public:
  Graphic();
  Color color;
  // Creation order across every engine (the tie-break of equal draw positions).
  uint64_t creation_index() const { return seq_; }

 private:
  uint64_t seq_;
};

class Text : public Graphic {
  ENG_COMPONENT(Text)
 public:
  std::string text;
  int fontSize = 14;  // canvas units; drawn at fontSize x the canvas's scale factor
  TextAlign alignment = TextAlign::TopLeft;

  template <class V>
  void fields(V& v) {
    v("text", text);
    v("color", color);
    v("fontSize", fontSize);
    v("alignment", alignment);
  }

  void validate(std::vector<std::string>& problems) const override;
};

// An image fills its rectangle with its sprite (or with its colour alone when it has
// none). The fill amount shows the left part of it, for bars.
class Image : public Graphic {
  ENG_COMPONENT(Image)
 public:
  Sprite sprite;

  template <class V>
  void fields(V& v) {
    v("sprite", sprite);
    v("color", color);
    v("fillAmount", fillAmount_);
  }

  // Always within 0..1: larger values give 1, smaller (and NaN) give 0.
  float fill_amount() const;
  void set_fill_amount(float f);

 private:
  float fillAmount_ = 1;
};

}  // namespace eng
