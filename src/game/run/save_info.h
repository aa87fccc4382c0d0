// The settings holder: the two player settings that outlive the application, kept in
// memory by the one live holder and stored in the settings file.
#pragma once

#include <filesystem>

#include "platform/core/engine.h"

namespace game {

class SaveInfo : public eng::Component {
  ENG_COMPONENT(SaveInfo)
 public:
  static inline eng::Ref<SaveInfo> control;
  static constexpr const char* kFileName = "playersketchInfo.dat";
  // A settings file is 138 bytes; anything past this is not one.
  static constexpr size_t kMaxFileBytes = 64 * 1024;

  float Change = 10;  // screen scaling, 0 to 10; the canvas match factor is Change / 10
  bool Tut = false;   // true: the tutorial is off

  template <class V>
  void fields(V& v) {
    v("Change", Change);
    v("Tut", Tut);
  }

  void awake() override;
  void on_enable() override;
  void on_disable() override;

  // Reads the settings file into Tut and Change. No file: the values stay as they are.
  // A file that cannot be read leaves them too, and says why on the error output.
  void Load();
  // Replaces the settings file with the current values. A failure says why on the error
  // output; the previous file and the values in memory are kept.
  void Save();

  // The settings file in the engine's data folder (empty without a data folder).
  std::filesystem::path file() const;
};

}  // namespace game
