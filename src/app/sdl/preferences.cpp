/*
 * Reads and writes the player's preferences as JSON, keeps the binding tables, and scales sounding
 * voices by two volume levels. load fills a fresh set of defaults from the file and then replaces
 * the whole object, while save writes the same names back. The ids from actions tie the parts
 * together, as keys of both binding tables and of their JSON objects. VolumeMixer does not read
 * Preferences: its levels arrive through set_levels, and it remembers each voice's own volume so
 * that a level can change later.
 */
#include "app/sdl/preferences.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/storage/files.h"

namespace app::sdl {

using Json = nlohmann::json;

// These ids go into the saved file, so after renaming one, read_bindings reports the old name as
// unknown. The order also fixes which panel row edits which action.
const std::vector<Preferences::Action>& Preferences::actions() {
  static const std::vector<Action> a = {
      {"move", "Crawl"},      {"turn-left", "Turn left"}, {"turn-right", "Turn right"},
      {"sprint", "Sprint"},   {"bite", "Bite"},           {"interact", "Interact"},
      {"scent", "Scent view"}, {"pause", "Pause"},
  };
  return a;
}

std::map<std::string, std::string> Preferences::default_keys() {
  return {{"move", "W"},      {"turn-left", "A"}, {"turn-right", "D"}, {"sprint", "Left Shift"},
          {"bite", "Space"},  {"interact", "E"},  {"scent", "Tab"},    {"pause", "Escape"}};
}

// The table need not name every action; one left out simply has no button until the player binds
// it.
std::map<std::string, std::string> Preferences::default_buttons() {
  return {{"bite", "a"}, {"interact", "x"}, {"scent", "y"}, {"pause", "start"}};
}

// A variable set to nothing counts as unset. With neither available the path is empty, which save
// turns into an error.
std::filesystem::path Preferences::default_file() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    return std::filesystem::path(x) / "snek" / "preferences.json";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".config" / "snek" / "preferences.json";
  return {};
}

namespace {

// The default branch covers Auto, and each name returned is one that load accepts.
const char* touch_name(Preferences::Touch t) {
  switch (t) {
    case Preferences::Touch::Shown:
      return "shown";
    case Preferences::Touch::Hidden:
      return "hidden";
    default:
      return "auto";
  }
}

// Reads one volume; a missing one stays, a bad one is a problem.
void read_volume(const Json& doc, const char* name, float& out, std::vector<std::string>& bad) {
  if (!doc.contains(name)) return;
  const Json& v = doc[name];
  // The type is tested first because get<double> throws on a non-number. Both ends are valid; 1.5
  // is reported and `out` keeps its value.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 1) {
    bad.push_back(std::string(name) + " (a number from 0 to 1)");
    return;
  }
  out = v.get<float>();
}

// Lays the file's bindings over those in `out`, so actions it does not mention keep theirs. With
// {"bite": "F", "jump": "X"} under keys, bite becomes F and keys.jump is reported.
void read_bindings(const Json& doc, const char* name, std::map<std::string, std::string>& out,
                   std::vector<std::string>& bad) {
  if (!doc.contains(name)) return;
  const Json& b = doc[name];
  if (!b.is_object()) {
    bad.push_back(std::string(name) + " (an object of action: name)");
    return;
  }
  for (auto& [action, value] : b.items()) {
    const bool known = std::any_of(Preferences::actions().begin(), Preferences::actions().end(),
                                   [&](const Preferences::Action& a) { return action == a.id; });
    if (!known || !value.is_string()) {
      bad.push_back(std::string(name) + "." + action);
      continue;
    }
    out[action] = value.get<std::string>();
  }
}

}  // namespace

Preferences::LoadResult Preferences::load(const std::filesystem::path& file, std::string& problem) {
  std::vector<uint8_t> bytes;
  std::string err;
  switch (eng::storage::read_file(file, bytes, err, 256 * 1024)) {
    case eng::storage::ReadResult::missing:
      return LoadResult::Missing;
    case eng::storage::ReadResult::failed:
      problem = err;
      return LoadResult::Broken;
    case eng::storage::ReadResult::ok:
      break;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
  Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    problem = "not a JSON object";
    return LoadResult::Broken;
  }
  // Starts from the defaults, not from *this, so a setting missing from the file returns to its
  // default. The returns above leave *this as it was.
  Preferences p;
  std::vector<std::string> bad;
  read_volume(doc, "music", p.music, bad);
  read_volume(doc, "effects", p.effects, bad);
  read_bindings(doc, "keys", p.keys, bad);
  read_bindings(doc, "buttons", p.buttons, bad);
  if (doc.contains("touchControls")) {
    // A value of another type goes the same way as an unknown word: it is reported and touch stays
    // Auto.
    const std::string t = doc["touchControls"].is_string() ? doc["touchControls"].get<std::string>() : "";
    if (t == "auto" || t == "shown" || t == "hidden")
      p.touch = t == "shown" ? Touch::Shown : t == "hidden" ? Touch::Hidden : Touch::Auto;
    else
      bad.push_back("touchControls (auto, shown or hidden)");
  }
  if (doc.contains("window")) {
    const std::string w = doc["window"].is_string() ? doc["window"].get<std::string>() : "";
    if (w == "windowed" || w == "fullscreen")
      p.fullscreen = w == "fullscreen";
    else
      bad.push_back("window (windowed or fullscreen)");
  }
  *this = p;
  // Broken from here on still means the good values were taken over; `problem` lists the others,
  // parted by commas.
  if (bad.empty()) return LoadResult::Loaded;
  problem = "unreadable values kept at their defaults: ";
  for (size_t i = 0; i < bad.size(); ++i) problem += (i ? ", " : "") + bad[i];
  return LoadResult::Broken;
}

bool Preferences::save(const std::filesystem::path& file, std::string& err) const {
  if (file.empty()) {
    err = "no config folder (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  Json doc = {{"music", music},
              {"effects", effects},
              {"keys", keys},
              {"buttons", buttons},
              {"touchControls", touch_name(touch)},
              {"window", fullscreen ? "fullscreen" : "windowed"}};
  const std::string text = doc.dump(2) + "\n";
  // The folder comes first, since a first save may find none; if that fails, no write is tried.
  return eng::storage::ensure_folder(file.parent_path(), err) &&
         eng::storage::write_file_atomic(file, std::vector<uint8_t>(text.begin(), text.end()), err);
}

namespace {
// Keeps a name unique within one table. With sprint on Left Shift, binding bite to Left Shift
// empties sprint; binding an action to the name it already has changes nothing.
void bind(std::map<std::string, std::string>& table, const std::string& action, const std::string& name) {
  // The action that had it gives it up and is left unbound (an empty name).
  for (auto& [a, n] : table)
    if (n == name && a != action) n.clear();
  table[action] = name;
}
}  // namespace

void Preferences::bind_key(const std::string& action, const std::string& key) { bind(keys, action, key); }
void Preferences::bind_button(const std::string& action, const std::string& button) {
  bind(buttons, action, button);
}

// ---- VolumeMixer

eng::VoiceId VolumeMixer::start(const eng::VoiceStart& v) {
  // rfind from position 0 tests the prefix alone, so a clip named "boss-music" would count as an
  // effect.
  const bool music = v.clip.name.rfind("music", 0) == 0;
  eng::VoiceStart scaled = v;
  scaled.volume = v.volume * level(music);
  eng::VoiceId id = inner_->start(scaled);
  // The unscaled volume is stored, so level changes do not compound: 0.8 at level 0.5 plays at
  // 0.4, and at level 1 is back at 0.8. A zero id is not recorded.
  if (id) voices_[id] = {v.volume, music};
  return id;
}

void VolumeMixer::set_volume(eng::VoiceId id, float volume) {
  auto it = voices_.find(id);
  // An id that is not in the table is passed on unscaled.
  if (it == voices_.end()) return inner_->set_volume(id, volume);
  it->second.volume = volume;
  inner_->set_volume(id, volume * level(it->second.music));
}

void VolumeMixer::set_levels(float music, float effects) {
  music_ = std::clamp(music, 0.f, 1.f);
  effects_ = std::clamp(effects, 0.f, 1.f);
  for (auto& [id, v] : voices_) inner_->set_volume(id, v.volume * level(v.music));
}

// The inner mixer moves first, so voices that end in this step can already read as Gone below.
// stop only forwards, so this loop is where entries leave the table.
void VolumeMixer::advance(double seconds) {
  inner_->advance(seconds);
  // Forget voices that are gone, so the table stays as small as what sounds.
  for (auto it = voices_.begin(); it != voices_.end();)
    it = inner_->state(it->first) == eng::VoiceState::Gone ? voices_.erase(it) : std::next(it);
}

}  // namespace app::sdl
