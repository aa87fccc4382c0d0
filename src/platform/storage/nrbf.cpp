/*
 * Turns one object with primitive members into a .NET binary stream and back. write lays out the
 * records in a fixed order through Writer. parse walks them with Reader, whose cursor moves only
 * over bytes known to be there and whose fail puts the byte offset into the message. A loop in
 * parse picks the branch by record type, while two flags hold the stream to the order library,
 * object, end. read_object builds on parse and matches the members against the caller's list by
 * name and type. The layouts in write and parse must change together.
 */
#include "platform/storage/nrbf.h"

#include <algorithm>

#include "platform/memory/bits.h"

namespace eng::nrbf {

namespace {

// Record types of the format (RecordTypeEnumeration); the reader handles four of them.
constexpr uint8_t kStreamHeader = 0;
constexpr uint8_t kClassWithMembersAndTypes = 5;
constexpr uint8_t kMessageEnd = 11;
constexpr uint8_t kBinaryLibrary = 12;

// Names of the format's other record types, so a file that holds one is told apart
// from plain garbage in the message.
const char* record_name(uint8_t t) {
  // The result is null for a code that has no name here; parse relies on that to choose between
  // "not read here" and "unknown record type".
  switch (t) {
    case 1:
      return "ClassWithId";
    case 2:
      return "SystemClassWithMembers";
    case 3:
      return "ClassWithMembers";
    case 4:
      return "SystemClassWithMembersAndTypes";
    case 6:
      return "BinaryObjectString";
    case 7:
      return "BinaryArray";
    case 8:
      return "MemberPrimitiveTyped";
    case 9:
      return "MemberReference";
    case 10:
      return "ObjectNull";
    case 13:
      return "ObjectNullMultiple256";
    case 14:
      return "ObjectNullMultiple";
    case 15:
      return "ArraySinglePrimitive";
    case 16:
      return "ArraySingleObject";
    case 17:
      return "ArraySingleString";
    case 21:
      return "MethodCall";
    case 22:
      return "MethodReturn";
    default:
      return nullptr;
  }
}

constexpr uint8_t kBinaryTypePrimitive = 0;  // BinaryTypeEnumeration

// parse calls this on the raw byte before it casts it to PrimitiveType for good. A type added here
// also needs a case in read_value, or its values end in the error there.
bool supported(uint8_t code) {
  switch (static_cast<PrimitiveType>(code)) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Double:
    case PrimitiveType::Int32:
    case PrimitiveType::Single:
      return true;
  }
  return false;
}

// The smallest a member can take in a class record with its value: one byte of name
// length, its binary type, its primitive type and a one-byte value.
constexpr size_t kMinBytesPerMember = 4;

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Picks the article by the first letter, giving "an Int32" but "a Double". Reading name[0] is fine
// because type_name returns at least "?".
std::string a_type(PrimitiveType t) {
  std::string name = type_name(t);
  return (name[0] == 'I' ? "an " : "a ") + name;
}

// A cursor over bytes it doesn't own. pos_ never passes the end of d_, so left() can't wrap
// around. Both the data and the error string must outlive the reader.
class Reader {
 public:
  Reader(std::span<const uint8_t> d, std::string& err) : d_(d), err_(err) {}

  size_t pos() const { return pos_; }
  size_t left() const { return d_.size() - pos_; }
  bool at_end() const { return pos_ == d_.size(); }

  // Returns false in every case, so a caller can report and leave in one statement.
  bool fail(size_t at, const std::string& why) {
    err_ = "at byte " + std::to_string(at) + ": " + why;
    return false;
  }

  // Compares n with what is left instead of adding it to pos_, so a huge n can't overflow the sum
  // and slip through.
  bool need(size_t n, const char* what) {
    if (left() < n) return fail(pos_, std::string("the data ends inside ") + what);
    return true;
  }

  bool u8(uint8_t& v, const char* what) {
    if (!need(1, what)) return false;
    v = d_[pos_++];
    return true;
  }

  bool u32(uint32_t& v, const char* what) {
    if (!need(4, what)) return false;
    // Each byte is widened to 32 unsigned bits before its shift, which keeps a top byte of 0x80 or
    // more out of the sign bit of an int. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
    v = static_cast<uint32_t>(d_[pos_]) | static_cast<uint32_t>(d_[pos_ + 1]) << 8 |
        static_cast<uint32_t>(d_[pos_ + 2]) << 16 | static_cast<uint32_t>(d_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }

  bool i32(int32_t& v, const char* what) {
    uint32_t u;
    if (!u32(u, what)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }

  bool u64(uint64_t& v, const char* what) {
    uint32_t lo, hi;
    // The low half comes first in the stream, and the || keeps that order of reads; v is set only
    // when both halves were there.
    if (!u32(lo, what) || !u32(hi, what)) return false;
    v = static_cast<uint64_t>(hi) << 32 | lo;
    return true;
  }

  // LengthPrefixedString: 7 bits of length per byte, low bits first, the high bit set on
  // every byte but the last; at most five bytes, for a length of at most 2^31 - 1.
  bool string(std::string& s, const char* what) {
    // Errors about the length point at its first byte, not at wherever the cursor stopped.
    const size_t start = pos_;
    uint32_t len = 0;
    for (int i = 0;; ++i) {
      uint8_t b;
      if (!u8(b, what)) return false;
      // Four bytes carry 28 bits, so the fifth may add only bits 28 to 30, which is a value of at
      // most 0x07. Refusing its high bit is also what ends the loop: i never gets past 4, and the
      // shift below never exceeds 28.
      if (i == 4) {
        if (b & 0x80)
          return fail(start, std::string("the length of ") + what + " runs past five bytes");
        if (b > 0x07)
          return fail(start, std::string("the length of ") + what + " is beyond 2^31 - 1");
      }
      // For example, the bytes AC 02 give 0x2c + (2 << 7) = 44 + 256 = 300.
      len |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) break;
    }
    // Checked before the view is made, so a false length neither reads past the data nor makes the
    // string allocate.
    if (len > left())
      return fail(start, std::string("the length of ") + what + " (" + std::to_string(len) +
                             ") runs past the end of the data (" + std::to_string(left()) +
                             " bytes left)");
    std::string_view view(reinterpret_cast<const char*>(d_.data() + pos_), len);
    // The cursor still stands on the first byte of the text here, so the error points there.
    if (!valid_utf8(view)) return fail(pos_, std::string(what) + " is not valid UTF-8");
    s.assign(view);
    pos_ += len;
    return true;
  }

 private:
  std::span<const uint8_t> d_;
  size_t pos_ = 0;
  std::string& err_;
};

// Values carry no tag of their own in the stream, so t alone decides how many bytes are taken. The
// name serves only for the message. The alternative stored in out is what type_of later reports.
bool read_value(Reader& r, PrimitiveType t, const std::string& name, Value& out) {
  const size_t at = r.pos();
  switch (t) {
    case PrimitiveType::Boolean: {
      uint8_t b;
      if (!r.u8(b, "a Boolean value")) return false;
      if (b > 1)
        return r.fail(at, "member " + in_quotes(name) + " holds " + std::to_string(b) +
                              ", which is not a Boolean (0 or 1)");
      out = b == 1;
      return true;
    }
    case PrimitiveType::Int32: {
      int32_t v;
      if (!r.i32(v, "an Int32 value")) return false;
      out = v;
      return true;
    }
    case PrimitiveType::Single: {
      uint32_t v;
      if (!r.u32(v, "a Single value")) return false;
      // The bits are taken over unchanged, not converted as a number: 0x3f800000 becomes 1.0f.
      // Writer's side does the reverse.
      out = same_bits<float>(v);
      return true;
    }
    case PrimitiveType::Double: {
      uint64_t v;
      if (!r.u64(v, "a Double value")) return false;
      out = same_bits<double>(v);
      return true;
    }
  }
  return r.fail(at, "unsupported member type");
}

// The counterpart of Reader: it appends to out and checks nothing.
class Writer {
 public:
  void u8(uint8_t v) { out.push_back(v); }
  void u32(uint32_t v) {
    // Low byte first, whatever the byte order of the machine: 513 becomes 01 02 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void u64(uint64_t v) {
    u32(static_cast<uint32_t>(v));
    u32(static_cast<uint32_t>(v >> 32));
  }
  void string(std::string_view s) {
    auto len = static_cast<uint32_t>(s.size());
    while (len >= 0x80) {
      // The cast drops all but the low seven bits and the mark that more follow. A length of 300
      // (0x12c) writes AC, then 300 >> 7 = 2 as the last byte. An empty string skips the loop and
      // writes a single 0.
      u8(static_cast<uint8_t>(len | 0x80));
      len >>= 7;
    }
    u8(static_cast<uint8_t>(len));
    out.insert(out.end(), s.begin(), s.end());
  }
  std::vector<uint8_t> out;
};

}  // namespace

const char* type_name(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::Boolean:
      return "Boolean";
    case PrimitiveType::Double:
      return "Double";
    case PrimitiveType::Int32:
      return "Int32";
    case PrimitiveType::Single:
      return "Single";
  }
  return "?";
}

PrimitiveType type_of(const Value& v) {
  // Indexed by the variant's index, so the order must be that of the alternatives in Value, not
  // that of the enum codes: index 1 is int32_t and gives Int32, whose code is 8.
  static constexpr PrimitiveType kTypes[] = {PrimitiveType::Boolean, PrimitiveType::Int32,
                                             PrimitiveType::Single, PrimitiveType::Double};
  return kTypes[v.index()];
}

bool valid_utf8(std::string_view s) {
  // The well-formed sequences of RFC 3629, section 4, byte by byte.
  size_t i = 0;
  const size_t n = s.size();
  // char may be signed, and then bytes from 0x80 up would compare as negative numbers.
  auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  // False past the end of the text, so a sequence cut short is refused without reading beyond it.
  // The first continuation byte may get a narrower range, which is where overlong forms and
  // surrogates are caught.
  auto cont = [&](size_t k, uint8_t lo = 0x80, uint8_t hi = 0xbf) {
    return k < n && at(k) >= lo && at(k) <= hi;
  };
  while (i < n) {
    uint8_t b = at(i);
    if (b < 0x80) {
      i += 1;
    } else if (b >= 0xc2 && b <= 0xdf) {
      if (!cont(i + 1)) return false;
      i += 2;
    } else if (b >= 0xe0 && b <= 0xef) {
      uint8_t lo = b == 0xe0 ? 0xa0 : 0x80;  // no overlong forms
      uint8_t hi = b == 0xed ? 0x9f : 0xbf;  // no surrogates
      // E2 82 AC passes, while ED A0 80, which would be the surrogate U+D800, fails because A0 is
      // above the 9F allowed after ED.
      if (!cont(i + 1, lo, hi) || !cont(i + 2)) return false;
      i += 3;
    } else if (b >= 0xf0 && b <= 0xf4) {
      uint8_t lo = b == 0xf0 ? 0x90 : 0x80;  // no overlong forms
      uint8_t hi = b == 0xf4 ? 0x8f : 0xbf;  // nothing past U+10FFFF
      if (!cont(i + 1, lo, hi) || !cont(i + 2) || !cont(i + 3)) return false;
      i += 4;
    } else {
      // Lands here for a stray continuation byte (80 to BF), for C0 and C1, which could only start
      // overlong forms, and for F5 and up.
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> write(const ClassRecord& record) {
  // The same constant serves as root id and as object id, and the library id is used twice as
  // well; parse refuses a stream in which either pair differs.
  constexpr int32_t kObjectId = 1, kLibraryId = 2;
  Writer w;
  w.u8(kStreamHeader);
  w.i32(kObjectId);  // root id
  w.i32(-1);         // header id: no remoting headers
  w.i32(1);          // major version
  w.i32(0);          // minor version

  w.u8(kBinaryLibrary);
  w.i32(kLibraryId);
  w.string(record.library);

  w.u8(kClassWithMembersAndTypes);
  w.i32(kObjectId);
  w.string(record.class_name);
  w.i32(static_cast<int32_t>(record.members.size()));
  // Member data goes out in columns, not member by member: all names, all kinds, all types, then
  // after the library id all values. Each loop must run in the same order, because position is the
  // only link between a name, its type and its value.
  for (const Member& m : record.members) w.string(m.name);
  for (size_t i = 0; i < record.members.size(); ++i) w.u8(kBinaryTypePrimitive);
  for (const Member& m : record.members) w.u8(static_cast<uint8_t>(type_of(m.value)));
  w.i32(kLibraryId);
  for (const Member& m : record.members) {
    // The variant holds one alternative, so one of these four tests matches and the others yield
    // null.
    if (auto* b = std::get_if<bool>(&m.value)) w.u8(*b ? 1 : 0);
    if (auto* i = std::get_if<int32_t>(&m.value)) w.i32(*i);
    if (auto* f = std::get_if<float>(&m.value)) w.u32(same_bits<uint32_t>(*f));
    if (auto* d = std::get_if<double>(&m.value)) w.u64(same_bits<uint64_t>(*d));
  }

  w.u8(kMessageEnd);
  // w.out is a member of a local, which a plain return would copy; the move hands over its buffer.
  return std::move(w.out);
}

// Fills out while it reads, which is why a failure can leave it half filled. Success comes from
// one place only, the message end branch.
bool parse(std::span<const uint8_t> bytes, ClassRecord& out, std::string& err) {
  Reader r(bytes, err);
  if (bytes.empty()) return r.fail(0, "the data is empty");

  uint8_t type;
  // The result can be ignored, since the data was just found not to be empty.
  r.u8(type, "the first record");
  if (type != kStreamHeader)
    return r.fail(0, "the data does not start with a stream header (record type " +
                         std::to_string(type) + ")");
  int32_t root_id, header_id, major, minor;
  if (!r.i32(root_id, "the stream header") || !r.i32(header_id, "the stream header") ||
      !r.i32(major, "the stream header") || !r.i32(minor, "the stream header"))
    return false;
  // Byte 9 is where the major version stands: one byte of record type and two ids of four bytes
  // come before it.
  if (major != 1 || minor != 0)
    return r.fail(9, "format version " + std::to_string(major) + "." + std::to_string(minor) +
                         ", only 1.0 is read");

  bool have_library = false, have_object = false;
  int32_t library_id = 0;
  for (;;) {
    const size_t at = r.pos();
    // Tested before the read below, so that read can't fail and running out of records gets a
    // message of its own.
    if (r.at_end()) return r.fail(at, "the data ends before the message end record");
    r.u8(type, "a record");
    switch (type) {
      case kStreamHeader:
        return r.fail(at, "a second stream header");

      case kBinaryLibrary: {
        if (have_library) return r.fail(at, "a second library record");
        if (have_object) return r.fail(at, "a library record after the object");
        if (!r.i32(library_id, "the library record")) return false;
        // at is the record type byte, so the id starts at at + 1.
        if (library_id <= 0)
          return r.fail(at + 1, "library id " + std::to_string(library_id) + " is not positive");
        if (!r.string(out.library, "the library name")) return false;
        have_library = true;
        break;
      }

      case kClassWithMembersAndTypes: {
        if (have_object) return r.fail(at, "a second object; only one is read");
        int32_t object_id, count;
        if (!r.i32(object_id, "the class record")) return false;
        // Zero is refused even when the header's root id is zero too.
        if (object_id == 0 || object_id != root_id)
          return r.fail(at + 1, "object id " + std::to_string(object_id) + " is not the root id " +
                                    std::to_string(root_id) + " of the stream header");
        if (!r.string(out.class_name, "the class name")) return false;
        const size_t count_at = r.pos();
        if (!r.i32(count, "the member count")) return false;
        if (count < 0) return r.fail(count_at, "negative member count " + std::to_string(count));
        // Caps the allocation below by the data really present: with 100 bytes left, at most 25
        // members are accepted. Dividing avoids the overflow that multiplying the count could
        // cause, and the cast is sound because negative counts are already gone. It is a lower
        // bound only; the reads that follow still check themselves.
        if (static_cast<size_t>(count) > r.left() / kMinBytesPerMember)
          return r.fail(count_at, "member count " + std::to_string(count) + " cannot fit in the " +
                                      std::to_string(r.left()) + " bytes left");
        const auto n = static_cast<size_t>(count);
        // Replaces any members left in out by an earlier use.
        out.members.assign(n, Member{});
        for (size_t i = 0; i < n; ++i) {
          if (!r.string(out.members[i].name, "a member name")) return false;
        }
        {
          // Sorts views instead of the members, so out keeps the order of the stream, which the
          // types and values below depend on. Names x, y, x sort to x, x, y, and adjacent_find
          // meets the pair. The views point into out.members, so the names must not change while
          // they are in use.
          std::vector<std::string_view> names;
          names.reserve(n);
          for (auto& m : out.members) names.push_back(m.name);
          std::sort(names.begin(), names.end());
          auto dup = std::adjacent_find(names.begin(), names.end());
          if (dup != names.end())
            return r.fail(count_at, "member " + in_quotes(*dup) + " is listed twice");
        }
        // This pass must finish before the types are read. A primitive kind is followed by exactly
        // one type byte, and the next loop counts on that for every member.
        for (size_t i = 0; i < n; ++i) {
          const size_t bt_at = r.pos();
          uint8_t bt;
          if (!r.u8(bt, "the member kinds")) return false;
          if (bt != kBinaryTypePrimitive)
            return r.fail(bt_at, "member " + in_quotes(out.members[i].name) +
                                     " is not a primitive (binary type " + std::to_string(bt) +
                                     ")");
        }
        std::vector<PrimitiveType> types(n);
        for (size_t i = 0; i < n; ++i) {
          const size_t pt_at = r.pos();
          uint8_t pt;
          if (!r.u8(pt, "the member types")) return false;
          if (!supported(pt))
            return r.fail(pt_at, "member " + in_quotes(out.members[i].name) + " has primitive type " +
                                     std::to_string(pt) + ", which is not read");
          types[i] = static_cast<PrimitiveType>(pt);
        }
        const size_t lib_at = r.pos();
        int32_t class_library;
        if (!r.i32(class_library, "the class record")) return false;
        // have_library is tested as well because library_id starts at 0, which a class record
        // could name without any library.
        if (!have_library || class_library != library_id)
          return r.fail(lib_at, "the class refers to library id " + std::to_string(class_library) +
                                    ", which was not declared before it");
        // Types Boolean and Double, for instance, take 1 + 8 = 9 bytes here, back to back with no
        // padding.
        for (size_t i = 0; i < n; ++i)
          if (!read_value(r, types[i], out.members[i].name, out.members[i].value)) return false;
        have_object = true;
        break;
      }

      case kMessageEnd: {
        if (!have_object) return r.fail(at, "the message ends before any object");
        // Bytes after the end are an error, so two streams joined together don't pass as one.
        if (!r.at_end())
          return r.fail(r.pos(), std::to_string(r.left()) + (r.left() == 1 ? " byte" : " bytes") +
                                     " after the message end");
        return true;
      }

      default: {
        const char* name = record_name(type);
        return r.fail(
            at, name ? "record type " + std::to_string(type) + " (" + name + ") is not read here"
                     : "unknown record type " + std::to_string(type));
      }
    }
  }
}

// Works on a local record and a local list, so values stays as it was on every failure. The names
// in wanted must differ: the search stops at the first match, and a repeated name would be
// reported as missing.
bool read_object(std::span<const uint8_t> bytes, std::string_view class_name,
                 std::span<const MemberSpec> wanted, std::vector<Value>& values, std::string& err) {
  ClassRecord rec;
  if (!parse(bytes, rec, err)) return false;
  if (rec.class_name != class_name) {
    err = "the object is of class " + in_quotes(rec.class_name) + ", not " + in_quotes(class_name);
    return false;
  }
  // Untouched slots hold the variant's default, a false bool, which looks like a real value; seen
  // tells the two apart.
  std::vector<Value> got(wanted.size());
  std::vector<bool> seen(wanted.size(), false);
  for (const Member& m : rec.members) {
    auto it = std::find_if(wanted.begin(), wanted.end(),
                           [&](const MemberSpec& s) { return s.name == m.name; });
    if (it == wanted.end()) {
      err = "class " + in_quotes(class_name) + " has no member " + in_quotes(m.name);
      return false;
    }
    // The type must match exactly; a Single isn't widened where a Double is wanted.
    if (type_of(m.value) != it->type) {
      err = "member " + in_quotes(m.name) + " is " + a_type(type_of(m.value)) + ", not " +
            a_type(it->type);
      return false;
    }
    // Duplicates were rejected by parse, so each wanted member is met at most once.
    auto k = static_cast<size_t>(it - wanted.begin());
    // Stored by place in wanted, not by place in the stream: with a, b wanted and b, a in the
    // stream, b lands in slot 1.
    got[k] = m.value;
    seen[k] = true;
  }
  for (size_t k = 0; k < wanted.size(); ++k) {
    if (!seen[k]) {
      err = "member " + in_quotes(wanted[k].name) + " is missing";
      return false;
    }
  }
  values = std::move(got);
  return true;
}

}  // namespace eng::nrbf
