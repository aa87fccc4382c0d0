/*
 * Keeps two settings, Tut and Change, in step with a file on disk: enabling the component loads
 * them and disabling it saves them. Both directions pass through a PlayerData, which does the byte
 * encoding, and both return quietly when file() gives an empty path.
 */
#include "game/run/save_info.h"

#include <iostream>

#include "game/run/player_data.h"
#include "platform/core/handles.h"
#include "platform/storage/files.h"

namespace game {

void SaveInfo::awake() { eng::claim_surviving_handle(control, this); }

void SaveInfo::on_enable() { Load(); }

void SaveInfo::on_disable() { Save(); }

std::filesystem::path SaveInfo::file() const {
  return eng::storage::data_file(engine().data_dir(), kFileName);
}

void SaveInfo::Load() {
  const auto path = file();
  if (path.empty()) return;
  std::vector<uint8_t> bytes;
  std::string err;
  switch (eng::storage::read_file(path, bytes, err, kMaxFileBytes)) {
    case eng::storage::ReadResult::missing:
      return;
    case eng::storage::ReadResult::failed:
      break;
    case eng::storage::ReadResult::ok: {
      // Decoding goes into a local value, so bytes that fail to parse leave both members as they
      // were rather than half replaced.
      PlayerData d;
      if (PlayerData::from_bytes(bytes, d, err)) {
        Tut = d.Tut;
        Change = d.Change;
        return;
      }
      break;
    }
  }
  // The next save replaces the file, so the player loses nothing but what was unreadable.
  std::cerr << "snek: " << path.string() << ": " << err
            << "; the settings stay as authored until the next save\n";
}

void SaveInfo::Save() {
  const auto path = file();
  if (path.empty()) return;
  std::string err;
  PlayerData d;
  d.Tut = Tut;
  d.Change = Change;
  // The folder must exist before the write; if creating it fails, the write is skipped.
  if (eng::storage::ensure_folder(path.parent_path(), err) &&
      eng::storage::write_file_atomic(path, d.to_bytes(), err))
    return;
  std::cerr << "snek: cannot save the settings to " << path.string() << ": " << err << "\n";
  engine().note_failed_write();
}

ENG_REGISTER_COMPONENT(SaveInfo);

}  // namespace game
