// A content folder of its own for front-end tests: a plain white square sprite and the
// game's fonts, in a temporary folder that goes away with the fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/sdl/draw.h"

namespace test_support {

struct TempContent {
  std::filesystem::path dir;
  TempContent() {
    char name[] = "/tmp/snek-app-test-XXXXXX";
    dir = mkdtemp(name);
    std::filesystem::create_directories(dir / "assets" / "sprites");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "assets" / "fonts");
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      std::filesystem::copy_file(std::filesystem::path(SNEK_SOURCE_DIR) / "assets" / "fonts" / f,
                                 dir / "assets" / "fonts" / f);
    write("assets/sprites/block.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
          R"(<rect x="0" y="0" width="64" height="64" fill="#ffffff"/></svg>)");
  }
  ~TempContent() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
  app::sdl::DrawPaths paths() const { return app::sdl::DrawPaths::under(dir); }
};

// 0xRRGGBBAA pieces.
inline int red(uint32_t p) { return static_cast<int>(p >> 24); }
inline int green(uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }
inline int blue(uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }

}  // namespace test_support
