/*
 * Turns the engine's state into indented JSON text and sends it to standard output or to a file,
 * reporting a failed write on the error output.
 */
#include "app/dump.h"

#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/core/state.h"
#include "platform/storage/files.h"

namespace app {

bool write_dump(eng::Engine& e, const std::string& file, const std::string& note) {
  auto state = eng::dump_state(e);
  if (!note.empty()) state["autoplay"] = note;
  std::string text = state.dump(2) + "\n";
  if (file == "-") {
    // Flushed before the stream is tested, so an error that buffering would hide shows up here.
    std::cout << text << std::flush;
    if (std::cout) return true;
    std::cerr << "snek: cannot write the dump to the standard output\n";
    return false;
  }
  std::string err;
  if (!eng::storage::write_file_atomic(
          file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, err)) {
    std::cerr << "snek: cannot write the dump to " << file << ": " << err << "\n";
    return false;
  }
  return true;
}

}  // namespace app
