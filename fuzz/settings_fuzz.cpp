// Feeds arbitrary bytes to the settings file reader. Any input must either be rejected
// with a reason or read as a record that writes and reads back to the same values.
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSNEK_FUZZ=ON \
//         -DSNEK_TESTS=OFF -DSNEK_BENCH=OFF
//   ninja -C build-fuzz settings_fuzz
//   build-fuzz/settings_fuzz -max_total_time=600 corpus-dir fuzz/corpus/settings
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "game/run/player_data.h"
#include "platform/storage/nrbf.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "settings_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);

  std::string err;
  eng::nrbf::ClassRecord rec;
  if (eng::nrbf::parse(bytes, rec, err)) {
    // Whatever parses is one object in the supported shape, so it writes back as it was
    // read (ids aside) and reads again to the same record.
    eng::nrbf::ClassRecord again;
    std::string err2;
    if (!eng::nrbf::parse(eng::nrbf::write(rec), again, err2)) fault("rewrite unreadable", err2);
    if (again.library != rec.library || again.class_name != rec.class_name ||
        again.members.size() != rec.members.size())
      fault("rewrite differs", rec.class_name);
    for (size_t i = 0; i < rec.members.size(); ++i) {
      const auto& a = rec.members[i];
      const auto& b = again.members[i];
      if (a.name != b.name || a.value.index() != b.value.index()) fault("member differs", a.name);
      // Compare bits: NaN payloads must survive too.
      if (auto* f = std::get_if<float>(&a.value)) {
        if (std::bit_cast<uint32_t>(*f) != std::bit_cast<uint32_t>(std::get<float>(b.value)))
          fault("float bits differ", a.name);
      } else if (auto* d = std::get_if<double>(&a.value)) {
        if (std::bit_cast<uint64_t>(*d) != std::bit_cast<uint64_t>(std::get<double>(b.value)))
          fault("double bits differ", a.name);
      } else if (a.value != b.value) {
        fault("value differs", a.name);
      }
    }
  } else if (err.empty()) {
    fault("rejected without a reason", std::to_string(size) + " bytes");
  }

  game::PlayerData d;
  err.clear();
  if (game::PlayerData::from_bytes(bytes, d, err)) {
    game::PlayerData back;
    std::string err2;
    if (!game::PlayerData::from_bytes(d.to_bytes(), back, err2)) fault("settings unreadable", err2);
    if (back.Tut != d.Tut ||
        std::bit_cast<uint32_t>(back.Change) != std::bit_cast<uint32_t>(d.Change))
      fault("settings differ", "");
  } else if (err.empty()) {
    fault("settings rejected without a reason", std::to_string(size) + " bytes");
  }
  return 0;
}
