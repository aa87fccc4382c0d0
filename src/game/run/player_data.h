// The record stored in the settings file: a plain value, and its bytes in the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace game {

struct PlayerData {
  // The library record names the module that holds the class; any name is read back.
  static constexpr const char* kLibrary =
      "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
  static constexpr const char* kClass = "PlayerData";

  bool Tut = false;
  float Change = 0;

  // The whole settings file: one PlayerData object, `Tut` then `Change`.
  std::vector<uint8_t> to_bytes() const;
  // Reads a settings file written by this game or by any other writer of the same record.
  // On failure returns false with the reason in err and leaves out as it was.
  static bool from_bytes(std::span<const uint8_t> bytes, PlayerData& out, std::string& err);
};

}  // namespace game
