// The record reader and writer on their own: what goes in comes out, the variable-length
// string prefix at its boundaries, and the UTF-8 check. The settings file's own byte
// layout and its malformed variants are in tests/game/run/save_info_test.cpp.
#include "platform/storage/nrbf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nrbf = eng::nrbf;
using nrbf::PrimitiveType;

namespace {

TEST(Nrbf, WhatIsWrittenReadsBackMemberForMember) {
  nrbf::ClassRecord in;
  in.library = "Bibliothèque, Version=1.2.3.4";
  in.class_name = "Game.Settings";
  in.members = {{"flag", true},
                {"count", int32_t{-123456}},
                {"scale", -0.0f},
                {"tiny", 1e-300},
                {std::string(200, 'm'), false}};
  std::vector<uint8_t> bytes = nrbf::write(in);
  nrbf::ClassRecord out;
  std::string err;
  ASSERT_TRUE(nrbf::parse(bytes, out, err)) << err;
  EXPECT_EQ(out.library, in.library);
  EXPECT_EQ(out.class_name, in.class_name);
  ASSERT_EQ(out.members.size(), in.members.size());
  for (size_t i = 0; i < in.members.size(); ++i) {
    EXPECT_EQ(out.members[i].name, in.members[i].name);
    EXPECT_EQ(out.members[i].value, in.members[i].value) << in.members[i].name;
  }
  EXPECT_TRUE(std::signbit(std::get<float>(out.members[2].value))) << "bits kept, not value";
}

TEST(Nrbf, StringLengthPrefixAtItsBoundaries) {
  // Library name length -> its prefix bytes (7 bits each, low first, high bit = more).
  struct Case {
    size_t len;
    std::vector<uint8_t> prefix;
  };
  for (const Case& c :
       {Case{0, {0x00}}, Case{127, {0x7f}}, Case{128, {0x80, 0x01}}, Case{300, {0xac, 0x02}},
        Case{16383, {0xff, 0x7f}}, Case{16384, {0x80, 0x80, 0x01}}}) {
    nrbf::ClassRecord in;
    in.library = std::string(c.len, 'L');
    in.class_name = "C";
    std::vector<uint8_t> bytes = nrbf::write(in);
    // 17 bytes of stream header, the library record type and its 4-byte id.
    const size_t at = 17 + 1 + 4;
    ASSERT_GE(bytes.size(), at + c.prefix.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + c.prefix.size()),
              c.prefix)
        << c.len;
    nrbf::ClassRecord out;
    std::string err;
    ASSERT_TRUE(nrbf::parse(bytes, out, err)) << c.len << ": " << err;
    EXPECT_EQ(out.library.size(), c.len);
  }
}

TEST(Nrbf, MembersAreMatchedByNameInAnyOrder) {
  nrbf::ClassRecord in;
  in.class_name = "P";
  in.members = {{"b", 2.5f}, {"a", true}};
  const nrbf::MemberSpec wanted[] = {{"a", PrimitiveType::Boolean}, {"b", PrimitiveType::Single}};
  std::vector<nrbf::Value> v;
  std::string err;
  ASSERT_TRUE(nrbf::read_object(nrbf::write(in), "P", wanted, v, err)) << err;
  EXPECT_EQ(v, (std::vector<nrbf::Value>{true, 2.5f}));
}

TEST(Nrbf, Utf8CheckFollowsTheWellFormedTable) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (auto [text, ok] : {Case{"", true}, Case{"PlayerData", true}, Case{"\xc3\xa9", true},
                          Case{"\xe2\x82\xac", true}, Case{"\xf0\x9f\x90\x8d", true},
                          Case{"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
                          Case{"\x80", false},              // a lone continuation byte
                          Case{"\xc0\xaf", false},          // overlong '/'
                          Case{"\xe0\x80\xaf", false},      // overlong '/'
                          Case{"\xed\xa0\x80", false},      // a surrogate
                          Case{"\xf4\x90\x80\x80", false},  // past U+10FFFF
                          Case{"\xe2\x82", false},          // cut short
                          Case{"T\xc3t", false},            // continuation missing
                          Case{"\xff", false}}) {
    EXPECT_EQ(nrbf::valid_utf8(text), ok) << ::testing::PrintToString(std::string(text));
  }
}

}  // namespace
