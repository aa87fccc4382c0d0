// The headless input script's reader: what it keeps of a line, and what it refuses.
#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace {

// A refusal is recorded as a test failure but does not stop the test, so the caller still gets
// whatever the list then holds. Callers that index into it assert its size first.
std::vector<eng::ScriptEvent> parse_ok(const std::string& text) {
  std::vector<eng::ScriptEvent> out;
  std::string err;
  EXPECT_TRUE(eng::parse_input_script(text, out, err)) << text << ": " << err;
  return out;
}

TEST(Script, AHashOpensACommentOnlyAtTheStartOfALineOrAfterWhiteSpace) {
  // The hashes in Mouse#2 and out#1.json follow a letter or digit, so they stay part of the
  // argument. The tab before "# straight up" opens a comment just as a space does.
  auto evs = parse_ok(
      "# a comment line\n"
      "0 set /Mice/Mouse#2.position 1,2   # moves the third mouse\n"
      "0.5 hold move 0 1\t# straight up\n"
      "1 dump out#1.json\n"
      "  #indented comment\n");
  ASSERT_EQ(evs.size(), 3u);
  EXPECT_EQ(evs[0].args, (std::vector<std::string>{"/Mice/Mouse#2.position", "1,2"}));
  EXPECT_EQ(evs[0].line, 2);
  EXPECT_EQ(evs[1].args, (std::vector<std::string>{"move", "0", "1"}));
  EXPECT_EQ(evs[2].args, (std::vector<std::string>{"out#1.json"}));
}

TEST(Script, NumbersOutsideTheirRangeAreRefusedNamingTheLine) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"inf key up", "not a time"},
      {"1e400 key up", "not a time"},
      {"nan key up", "not a time"},
      {"-0.5 key up", "not a time"},
      {"10000001 key up", "not a time"},
      {"0 hold move nan 0", "not a deflection"},
      {"0 hold move inf 0", "not a deflection"},
      {"0 hold move 0 1.5", "not a deflection"},
      {"0 hold move 0 -2", "not a deflection"},
      {"0 hold move 0 1x", "not a deflection"},
      {"2 key up\n1 key up", "backwards"},
  };
  // Both outputs are fresh for each case, so a message left by one cannot satisfy the next.
  for (const Case& c : cases) {
    std::vector<eng::ScriptEvent> out;
    std::string err;
    EXPECT_FALSE(eng::parse_input_script(c.text, out, err)) << c.text;
    EXPECT_NE(err.find("line "), std::string::npos) << c.text << ": " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.text << ": " << err;
  }
  // The edges themselves are fine.
  EXPECT_EQ(parse_ok("0 hold move -1 1\n10000000 key up\n").size(), 2u);
}

TEST(Script, AScriptPastTheSizeLimitIsRefusedWhole) {
  std::string text = "0 key up #";
  // The padding lands behind the hash, so the text grows to the exact limit while still holding
  // one event.
  text.resize(eng::kMaxScriptBytes, 'x');
  EXPECT_EQ(parse_ok(text).size(), 1u) << "a script of exactly the limit is read";
  text += 'x';
  std::vector<eng::ScriptEvent> out;
  std::string err;
  EXPECT_FALSE(eng::parse_input_script(text, out, err));
  EXPECT_NE(err.find("allowed"), std::string::npos) << err;
  EXPECT_TRUE(out.empty());
}

}  // namespace
