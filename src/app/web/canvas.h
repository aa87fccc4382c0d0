// The page's RenderBackend: each frame's list goes to the canvas script as one stream of
// floats and one string of texts (bridge.h), so a frame is a single call into the page.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/backend.h"

namespace app::web {

class Canvas final : public eng::RenderBackend {
 public:
  void draw(const eng::DrawList& list) override;
  void set_quality(int level) { quality_ = level; }

  // The stream of the last frame (tests of the encoding read it).
  const std::vector<float>& items() const { return items_; }
  const std::string& texts() const { return texts_; }

 private:
  int sprite_index(const std::string& name);
  void quad(const eng::QuadDraw& q);
  void text(const eng::TextDraw& t);

  std::unordered_map<std::string, int> sprites_;
  std::vector<float> items_;
  std::string texts_;
  int text_count_ = 0;
  int quality_ = 3;
};

}  // namespace app::web
