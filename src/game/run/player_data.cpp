/*
 * Converts the settings record to and from its stored bytes; writing and reading name the same
 * class and the same two members, in the same order.
 */
#include "game/run/player_data.h"

#include <cmath>

#include "platform/storage/nrbf.h"

namespace game {

using eng::nrbf::PrimitiveType;

std::vector<uint8_t> PlayerData::to_bytes() const {
  eng::nrbf::ClassRecord rec;
  rec.library = kLibrary;
  rec.class_name = kClass;
  rec.members = {{"Tut", Tut}, {"Change", Change}};
  return eng::nrbf::write(rec);
}

bool PlayerData::from_bytes(std::span<const uint8_t> bytes, PlayerData& out, std::string& err) {
  static constexpr eng::nrbf::MemberSpec kMembers[] = {{"Tut", PrimitiveType::Boolean},
                                                       {"Change", PrimitiveType::Single}};
  std::vector<eng::nrbf::Value> v;
  if (!eng::nrbf::read_object(bytes, kClass, kMembers, v, err)) return false;
  // Values come back in the order of kMembers, so v[1] is Change. It is checked before either
  // field of out is assigned, as a later failure would leave out half updated.
  float change = std::get<float>(v[1]);
  // A NaN or infinite scaling would reach the canvas scaler's match factor as is.
  if (!std::isfinite(change)) {
    err = "member \"Change\" is not a finite number";
    return false;
  }
  out.Tut = std::get<bool>(v[0]);
  out.Change = change;
  return true;
}

}  // namespace game
