// A reader and writer of the .NET binary record format ([MS-NRBF]), cut down to one shape
// of stream: a single object of a class whose members are all primitives.
//
//   SerializedStreamHeader (0)   root id, header id, version 1.0
//   BinaryLibrary (12)           library id, library name
//   ClassWithMembersAndTypes (5) object id, class name, member names, member types,
//                                library id; then the member values, in member order
//   MessageEnd (11)
//
// The reader treats every byte as data: it never loads a type named in the stream, it
// bounds-checks every length and count before it uses or allocates from it, and it
// rejects anything outside that shape (other records, a second object, trailing bytes).
// All numbers are little-endian; strings are UTF-8 behind a 7-bit variable-length prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng::nrbf {

// The primitive member types this reader and writer handle, with their codes in the
// format's PrimitiveTypeEnumeration. The others (Char, Decimal, TimeSpan, ...) are
// rejected by the reader as unsupported.
enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Double = 6,
  Int32 = 8,
  Single = 11,
};

const char* type_name(PrimitiveType t);

using Value = std::variant<bool, int32_t, float, double>;
PrimitiveType type_of(const Value& v);

struct Member {
  std::string name;
  Value value;
};

// One object as it stands in the stream.
struct ClassRecord {
  std::string library;     // the library record's name, as written
  std::string class_name;  // the class's full name
  std::vector<Member> members;
};

// A stream holding exactly `record`: header (root id 1, header id -1), the library as id
// 2, the class as object id 1, its members in the order given, message end.
std::vector<uint8_t> write(const ClassRecord& record);

// Parses a stream of exactly the shape above. On failure returns false and puts the
// reason (with the byte offset where it was found) in err; out is then unspecified.
bool parse(std::span<const uint8_t> bytes, ClassRecord& out, std::string& err);

// What a caller expects of the object: its class name and every member by name and type.
struct MemberSpec {
  std::string_view name;
  PrimitiveType type;
};

// Parses and checks the object against the expectation: the class name must match, and
// the members must be exactly those named, each once and of its type, in any order.
// Any library name is accepted. values receives the members in the order of `wanted`.
bool read_object(std::span<const uint8_t> bytes, std::string_view class_name,
                 std::span<const MemberSpec> wanted, std::vector<Value>& values, std::string& err);

// Whether s is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool valid_utf8(std::string_view s);

}  // namespace eng::nrbf
