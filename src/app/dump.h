// The live state written out as JSON, the one way every part of a run does it.
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace app {

// To FILE, replaced atomically (so a failed write leaves no half a file), or to standard
// output for "-". False, having said why, when the write failed.
// `note`, when given, goes in as "autoplay" (the bot's summary line).
bool write_dump(eng::Engine& e, const std::string& file, const std::string& note = {});

}  // namespace app
