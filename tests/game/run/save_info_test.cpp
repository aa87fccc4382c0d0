// The settings holder and its file: the file's exact bytes, reading it back, malformed
// files, saves that fail or are cut short, and the one-instance rule across scenes.
#include "game/run/save_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "../../platform/storage/temp_folder.h"
#include "game/run/player_data.h"
#include "platform/storage/files.h"

namespace fs = std::filesystem;
using game::PlayerData;
using game::SaveInfo;
using storage_test::line_count;

namespace {

using Bytes = std::vector<uint8_t>;

// Exactly 70 bytes long. expected_file spells that length out as 0x46, so a change here must be
// made there too.
const std::string kLib = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The settings file for Tut true and Change 7, spelled out from the record layout.
Bytes expected_file() {
  // The whole file is 138 bytes: 17 for the header, 76 for the library record and 45 for the
  // class, its values and the end.
  Bytes b = {
      // SerializedStreamHeader
      0x00,                    // record type 0
      0x01, 0x00, 0x00, 0x00,  // root id 1: the object below
      0xff, 0xff, 0xff, 0xff,  // header id -1
      0x01, 0x00, 0x00, 0x00,  // major version 1
      0x00, 0x00, 0x00, 0x00,  // minor version 0
      // BinaryLibrary
      0x0c,                    // record type 12
      0x02, 0x00, 0x00, 0x00,  // library id 2
      0x46,                    // name length 70, one prefix byte; the name follows
  };
  b.insert(b.end(), kLib.begin(), kLib.end());
  const Bytes rest = {
      // ClassWithMembersAndTypes
      0x05,                                                    // record type 5
      0x01, 0x00, 0x00, 0x00,                                  // object id 1
      0x0a, 'P', 'l', 'a', 'y', 'e', 'r', 'D', 'a', 't', 'a',  // class name, 10 bytes
      0x02, 0x00, 0x00, 0x00,                                  // member count 2
      0x03, 'T', 'u', 't',                                     // member name 1
      0x06, 'C', 'h', 'a', 'n', 'g', 'e',                      // member name 2
      0x00, 0x00,                                              // binary types: Primitive, Primitive
      0x01, 0x0b,                                              // primitive types: Boolean, Single
      0x02, 0x00, 0x00, 0x00,                                  // library id 2, declared above
      // the member values, in member order
      0x01,                    // Tut: true
      0x00, 0x00, 0xe0, 0x40,  // Change: 7.0f, 0x40e00000 little-endian
      // MessageEnd
      0x0b,  // record type 11
  };
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// From 128 up the length needs a second prefix byte, because the high bit of each byte says that
// another follows; 200, for example, is written 0xc8 0x01.
Bytes lps(std::string_view s) {
  Bytes b{static_cast<uint8_t>(s.size())};  // these test strings are all under 128 bytes
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
// The shifts work on the unsigned value, so negative numbers come out in two's complement: -1
// gives ff ff ff ff.
Bytes le(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}
// An empty part adds nothing, which is how a variant leaves out a whole record.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The same stream in parts, so that each malformed variant below changes one thing.
struct Stream {
  uint8_t first = 0x00;
  // root has to name the same id as object below, and the library record the same id as
  // class_library, so a variant meant to stay readable changes both of a pair.
  int32_t root = 1, header = -1, major = 1, minor = 0;
  Bytes library = cat({{0x0c}, le(2), lps(kLib)});
  // Empty in a good file; a variant puts a stray record here, between the library and the class.
  Bytes before_class;
  int32_t object = 1;
  Bytes class_name = lps("PlayerData");
  int32_t count = 2;
  // names, kinds, types and values run in parallel: the first entry of each belongs to the first
  // member.
  Bytes names = cat({lps("Tut"), lps("Change")});
  Bytes kinds = {0, 0};
  Bytes types = {1, 11};
  int32_t class_library = 2;
  Bytes values = {0x01, 0x00, 0x00, 0xe0, 0x40};
  Bytes end = {0x0b};

  // The parts are joined as they stand, with no check that they agree, so a count of 3 over two
  // names can be written.
  Bytes bytes() const {
    return cat({{first},
                le(root),
                le(header),
                le(major),
                le(minor),
                library,
                before_class,
                {0x05},
                le(object),
                class_name,
                le(count),
                names,
                kinds,
                types,
                le(class_library),
                values,
                end});
  }
};

// A data folder of its own, and a scene whose settings object has authored values
// different from those in any test file, so that a file read by mistake shows.
struct Settings : storage_test::TempFolder {
  static constexpr float kAuthoredChange = 4;
  // Held by pointer so that a test can end the application with reset() and start it again on the
  // same folder.
  std::unique_ptr<eng::Engine> e;

  fs::path data() const { return dir / "data"; }
  fs::path file() const { return data() / "playersketchInfo.dat"; }

  // An empty argument means the fixture's own folder. To restart, call e.reset() first; otherwise
  // the new engine is built while the old one is still alive.
  void start(fs::path data_dir = {}) {
    e = std::make_unique<eng::Engine>(
        eng::Engine::Config{".", data_dir.empty() ? data() : data_dir, 1});
    e->load_scene_json("title", settings_scene(false, kAuthoredChange));
  }
  void TearDown() override {
    // The engine goes first: a holder that is still enabled saves as it ends, and it needs its
    // folder for that. Clearing the hook keeps a test that stopped early from blocking the saves
    // of the next one.
    e.reset();
    eng::storage::set_before_rename_hook(nullptr);
    TempFolder::TearDown();
  }
  static eng::Json settings_scene(bool tut, float change, bool other = false) {
    // The JSON library reads a list of pairs that start with a string as an object, so the extra
    // braces around the component are what make "components" an array of one.
    eng::Json objects = eng::Json::array(
        {{{"name", "Settings"},
          {"components", {{{"type", "SaveInfo"}, {"Tut", tut}, {"Change", change}}}}}});
    if (other) objects.push_back({{"name", "Other"}});
    return {{"objects", objects}};
  }
  static PlayerData read(const fs::path& p) {
    PlayerData d;
    std::string err;
    // On failure the defaults in d are returned after the error is recorded, so the caller's own
    // checks still run.
    EXPECT_TRUE(PlayerData::from_bytes(slurp(p), d, err)) << err;
    return d;
  }
  SaveInfo& live() {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(SaveInfo::control);
    return *SaveInfo::control;
  }
};

TEST_F(Settings, TheFileForTutTrueAndChangeSevenIsExactlyTheRecordAndReadsBack) {
  ASSERT_EQ(Stream{}.bytes(), expected_file()) << "the variants below start from this file";
  start();
  live().Tut = true;
  live().Change = 7;
  // Disabling the holder is what writes the file; setting the fields alone does not.
  live().set_enabled(false);
  EXPECT_EQ(slurp(file()), expected_file());

  e.reset();
  // The scene authors false and 4, so true and 7 can only have come from the file.
  start();
  EXPECT_TRUE(live().Tut);
  EXPECT_EQ(live().Change, 7);
}

TEST_F(Settings, OtherWritersOfTheSameRecordAreRead) {
  std::vector<std::pair<const char*, std::function<void(Stream&)>>> variants = {
      {"another library name",
       [](Stream& s) {
         s.library = cat({{0x0c}, le(2), lps("Other")});
       }},
      {"an empty library name",
       [](Stream& s) {
         s.library = cat({{0x0c}, le(2), lps("")});
       }},
      {"other ids",
       [](Stream& s) {
         // Ids may be any matching numbers: the object follows the root to 9 and the class follows
         // its library to 4. The header id is not held to -1.
         s.root = s.object = 9;
         s.library = cat({{0x0c}, le(4), lps(kLib)});
         s.class_library = 4;
         s.header = 0;
       }},
      {"members in the other order",
       [](Stream& s) {
         // Types and values move along with the names, so the reader has to assign by member name
         // and not by position.
         s.names = cat({lps("Change"), lps("Tut")});
         s.types = {11, 1};
         s.values = {0x00, 0x00, 0xe0, 0x40, 0x01};
       }},
  };
  for (auto& [what, change] : variants) {
    Stream s;
    change(s);
    PlayerData d;
    std::string err;
    ASSERT_TRUE(PlayerData::from_bytes(s.bytes(), d, err)) << what << ": " << err;
    EXPECT_TRUE(d.Tut) << what;
    EXPECT_EQ(d.Change, 7) << what;
  }
}

TEST_F(Settings, MalformedFilesLeaveTheAuthoredValuesInForce) {
  // Each starts with Tut's byte 0x01; the other four are little-endian floats, 0x7fc00000 for NaN
  // and 0x7f800000 for infinity.
  const Bytes nan_bits = {0x01, 0x00, 0x00, 0xc0, 0x7f}, inf_bits = {0x01, 0x00, 0x00, 0x80, 0x7f};
  std::vector<std::pair<std::string, std::function<void(Stream&)>>> variants = {
      {"version 0.0", [](Stream& s) { s.major = s.minor = 0; }},
      {"version 1.1", [](Stream& s) { s.minor = 1; }},
      {"version 2.0", [](Stream& s) { s.major = 2; }},
      {"no stream header first", [](Stream& s) { s.first = 0x0c; }},
      {"unknown record type 42", [](Stream& s) { s.library = {42}; }},
      {"a record type outside the four (BinaryObjectString)",
       [](Stream& s) {
         // The record is complete in itself, so it is its type that gets it refused and not its
         // contents.
         s.before_class = cat({{0x06}, le(3), lps("x")});
       }},
      {"record type 200 for the end", [](Stream& s) { s.end = {200}; }},
      {"a second stream header",
       [](Stream& s) {
         s.end = {0x00, 0x0b};
       }},
      {"no message end", [](Stream& s) { s.end = {}; }},
      {"length prefix of five bytes with the high bit set",
       [](Stream& s) {
         // The fifth byte still has its high bit set and so asks for a sixth, more than a 32-bit
         // length can use.
         s.library = cat({{0x0c}, le(2), {0xff, 0xff, 0xff, 0xff, 0xff}});
       }},
      {"length prefix beyond 2^31 - 1",
       [](Stream& s) {
         // Four bytes give 28 one bits and 0x0f adds four more, making 2^32 - 1, which does not
         // fit a signed 32-bit length.
         s.library = cat({{0x0c}, le(2), {0xff, 0xff, 0xff, 0xff, 0x0f}});
       }},
      {"class name length 2^31 - 1, past the end",
       [](Stream& s) { s.class_name = {0xff, 0xff, 0xff, 0xff, 0x07, 'P'}; }},
      {"class name length 200, past the end",
       [](Stream& s) {
         // 0xc8 0x01 is 72 + 128 = 200, while only 30 bytes of the stream remain after the prefix.
         s.class_name = {0xc8, 0x01, 'P'};
       }},
      {"negative member count", [](Stream& s) { s.count = -1; }},
      {"huge member count", [](Stream& s) { s.count = std::numeric_limits<int32_t>::max(); }},
      {"member count one past the names", [](Stream& s) { s.count = 3; }},
      {"wrong class name", [](Stream& s) { s.class_name = lps("PlayerDatum"); }},
      {"class name in a namespace", [](Stream& s) { s.class_name = lps("Game.PlayerData"); }},
      {"member Change missing",
       [](Stream& s) {
         // Count, names, kinds, types and values all shrink together, so the stream stays well
         // formed and the absent member is its one defect.
         s.count = 1;
         s.names = lps("Tut");
         s.kinds = {0};
         s.types = {1};
         s.values = {1};
       }},
      {"member Tut twice",
       [](Stream& s) {
         // Both entries are complete Booleans, so the types and values give no other reason to
         // refuse the file.
         s.names = cat({lps("Tut"), lps("Tut")});
         s.types = {1, 1};
         s.values = {1, 1};
       }},
      {"an extra member",
       [](Stream& s) {
         s.count = 3;
         s.names = cat({s.names, lps("Extra")});
         s.kinds = {0, 0, 0};
         // The third member is a proper Int32 (type 8) with its four value bytes, so the file is
         // refused for having a member too many.
         s.types = {1, 11, 8};
         s.values = cat({s.values, le(5)});
       }},
      {"Change as a Double",
       [](Stream& s) {
         s.types = {1, 6};
         // These eight bytes are 7.0 as a double, 0x401c000000000000. The value would fit; the
         // declared type is what is refused.
         s.values = {0x01, 0, 0, 0, 0, 0, 0, 0x1c, 0x40};
       }},
      {"Tut as an Int32",
       [](Stream& s) {
         s.types = {8, 11};
         s.values = {0x01, 0, 0, 0, 0x00, 0x00, 0xe0, 0x40};
       }},
      {"Tut as a Char, a type not read",
       [](Stream& s) {
         s.types = {3, 11};
       }},
      {"Change as a string member",
       [](Stream& s) {
         s.kinds = {0, 1};
       }},
      {"Tut holding 2", [](Stream& s) { s.values[0] = 2; }},
      {"Change NaN", [&](Stream& s) { s.values = nan_bits; }},
      {"Change infinite", [&](Stream& s) { s.values = inf_bits; }},
      {"undeclared library id", [](Stream& s) { s.class_library = 3; }},
      {"no library record", [](Stream& s) { s.library = {}; }},
      {"library id 0",
       [](Stream& s) {
         // Record and class agree on the id, so it is the id 0 itself that is refused.
         s.library = cat({{0x0c}, le(0), lps(kLib)});
         s.class_library = 0;
       }},
      {"object id not the root id", [](Stream& s) { s.object = 7; }},
      {"invalid UTF-8 in a member name",
       [](Stream& s) {
         // 0xc3 opens a two-byte character, but 't' cannot continue one. The length prefix of 3 is
         // correct.
         s.names = cat({{3, 'T', 0xc3, 't'}, lps("Change")});
       }},
      {"invalid UTF-8 in the class name",
       [](Stream& s) { s.class_name = {0x0a, 'P', 'l', 'a', 'y', 'e', 'r', 'D', 'a', 't', 0xff}; }},
      {"invalid UTF-8 in the library name",
       [](Stream& s) {
         // 0xed 0xa0 is the start of an encoded surrogate, which UTF-8 does not allow.
         s.library = cat({{0x0c}, le(2), {2, 0xed, 0xa0}});
       }},
      {"a trailing byte",
       [](Stream& s) {
         s.end = {0x0b, 0x00};
       }},
      {"a second message end",
       [](Stream& s) {
         s.end = {0x0b, 0x0b};
       }},
  };
  std::vector<std::pair<std::string, Bytes>> files;
  for (auto& [what, change] : variants) {
    Stream s;
    change(s);
    files.emplace_back(what, s.bytes());
  }
  const Bytes good = expected_file();
  // Covers 138 cuts, from the empty file to one lacking just its last byte. That last one holds
  // both values in full, so a reader that applied them before seeing the message end would be
  // caught.
  for (size_t k = 0; k < good.size(); ++k)
    files.emplace_back("cut after " + std::to_string(k) + " bytes",
                       Bytes(good.begin(), good.begin() + k));

  // Started before the folder exists, so the holder begins without a file and every file below is
  // read by an explicit Load().
  start();
  fs::create_directories(data());
  for (auto& [what, bytes] : files) {
    spit(file(), bytes);
    // Put back before each load, so that a value let through by one file is not blamed on the
    // next.
    live().Tut = false;
    live().Change = kAuthoredChange;
    ::testing::internal::CaptureStderr();
    live().Load();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(live().Tut) << what;
    EXPECT_EQ(live().Change, kAuthoredChange) << what;
    // One line for each refused file, whatever is wrong with it, and the line has to contain the
    // file's path.
    EXPECT_EQ(line_count(said), 1) << what << ": " << said;
    EXPECT_NE(said.find(file().string()), std::string::npos) << what << ": " << said;
  }
}

TEST_F(Settings, FirstStartKeepsTheAuthoredValuesAndWritesThemWhenTheHolderIsFirstDisabled) {
  ::testing::internal::CaptureStderr();
  start();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no file is no error";
  EXPECT_FALSE(live().Tut);
  EXPECT_EQ(live().Change, kAuthoredChange);
  live().Change = 6;
  e->step(1.f / 60);
  // Looks for the folder and not just the file: neither starting nor stepping may create it.
  EXPECT_FALSE(fs::exists(data())) << "values change only in memory until the holder is disabled";

  live().set_enabled(false);
  PlayerData d = read(file());
  EXPECT_FALSE(d.Tut);
  EXPECT_EQ(d.Change, 6);
}

TEST_F(Settings, TheLiveHolderWritesItsValuesWhenTheApplicationEnds) {
  start();
  live().Tut = true;
  // The holder is still enabled here, so ending the engine has to do the saving.
  e.reset();
  EXPECT_TRUE(read(file()).Tut);
  start();
  EXPECT_TRUE(live().Tut) << "and the next start reads them";
}

TEST_F(Settings, AnUnreadableFileSaysSoAndIsReplacedAtTheNextSave) {
  fs::create_directories(data());
  // The first byte is 'n', not the record type 0 that a stream opens with.
  spit(file(), {'n', 'o', 't', ' ', 'i', 't'});
  ::testing::internal::CaptureStderr();
  start();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(line_count(said), 1) << said;
  EXPECT_NE(said.find(file().string()), std::string::npos) << said;
  EXPECT_EQ(live().Change, kAuthoredChange);

  // A failed load does not stop later saves: the authored values replace the unreadable file.
  live().set_enabled(false);
  EXPECT_EQ(read(file()).Change, kAuthoredChange);
}

TEST_F(Settings, ASaveCutShortBeforeTheRenameLeavesTheOldSettingsLoadable) {
  start();
  live().Tut = true;
  live().Change = 7;
  // Puts a good file with true and 7 in place, the one that must survive the interrupted save.
  live().Save();
  // Returning false stops the save after the temporary file is written and before it takes the
  // real file's name.
  eng::storage::set_before_rename_hook([](const fs::path&) { return false; });
  live().Tut = false;
  live().Change = 2;
  ::testing::internal::CaptureStderr();
  live().set_enabled(false);  // the save that the crash cuts short
  EXPECT_EQ(line_count(::testing::internal::GetCapturedStderr()), 1);
  e.reset();  // nothing more is written: the holder is already disabled
  eng::storage::set_before_rename_hook(nullptr);
  ASSERT_TRUE(fs::exists(eng::storage::temp_path_for(file()))) << "the crash left its temporary";

  // The leftover temporary is not read: the values come from the older, complete file.
  start();
  EXPECT_TRUE(live().Tut);
  EXPECT_EQ(live().Change, 7);
}

TEST_F(Settings, ASaveThatFailsSaysSoOnceAndLosesNothing) {
  start();
  live().Tut = true;
  live().Change = 7;
  live().Save();
  // A folder sits where the temporary file should go, so the save fails before it can touch the
  // real file.
  fs::create_directory(eng::storage::temp_path_for(file()));  // blocks the temporary file
  live().Change = 3;
  ::testing::internal::CaptureStderr();
  live().set_enabled(false);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(line_count(said), 1) << said;
  EXPECT_NE(said.find(file().string()), std::string::npos) << said;
  EXPECT_EQ(read(file()).Change, 7) << "the old file is untouched";
  EXPECT_EQ(live().Change, 3) << "and the value in memory too";

  fs::remove(eng::storage::temp_path_for(file()));
  // Save() writes even though the holder is disabled, so a failed save can simply be repeated.
  live().Save();
  EXPECT_EQ(read(file()).Change, 3);

  // A data folder that cannot be made: no file is no error, the save says why.
  e.reset();
  // A plain file stands where the parent folder would have to be, so the data folder below it
  // cannot be created.
  spit(dir / "plain", {'x'});
  ::testing::internal::CaptureStderr();
  start(dir / "plain" / "data");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  live().Change = 8;
  ::testing::internal::CaptureStderr();
  live().set_enabled(false);
  EXPECT_EQ(line_count(::testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(live().Change, 8);
}

TEST_F(Settings, ACopyInALaterSceneDestroysItselfAndTheLiveOneCarriesOn) {
  start();
  // Kept as a plain pointer to check later that the very same object is still the live holder, not
  // merely one with equal values.
  SaveInfo* holder = SaveInfo::control.get();
  holder->Change = 9;
  e->step(1.f / 60);

  // The copy is authored with true and 1 against the holder's false and 9, so any value taken over
  // from it would show.
  e->load_scene_json("game", settings_scene(true, 1, /*other=*/true));
  EXPECT_EQ(SaveInfo::control.get(), holder);
  // Checked without a step in between: the copy is already gone when the load returns.
  EXPECT_EQ(e->find_all<SaveInfo>().size(), 1u);
  EXPECT_EQ(holder->Change, 9);
  EXPECT_FALSE(holder->Tut);
  EXPECT_TRUE(holder->is_active_and_enabled());
  EXPECT_NE(e->find("/Other"), nullptr) << "the rest of the new scene is there";
  EXPECT_FALSE(fs::exists(file())) << "the copy neither read nor wrote the file";

  e->step(1.f / 60);
  // A second later scene shows that the rule holds on each load and not just the first.
  e->load_scene_json("again", settings_scene(true, 2));
  EXPECT_EQ(SaveInfo::control.get(), holder);
  EXPECT_EQ(holder->Change, 9);
  // The file did not exist until now; it is written by the surviving holder as the engine ends.
  e.reset();
  EXPECT_EQ(read(file()).Change, 9) << "the holder's values are the ones that last";
}

}  // namespace
