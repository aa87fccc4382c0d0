#include "platform/storage/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace fs = std::filesystem;

namespace eng::storage {

namespace {

BeforeRenameHook& before_rename_hook() {
  static BeforeRenameHook hook;
  return hook;
}

std::string errno_text(int e) { return std::strerror(e); }

// Closes on every path out, so no early return leaks a descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // close() can report a late write error; that must fail the save.
  int close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

bool write_all(int fd, const uint8_t* p, size_t n, std::string& err) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = "cannot write: " + errno_text(errno);
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool sync_folder(const fs::path& dir, std::string& err) {
  Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!d.ok()) {
    err = "cannot open the folder " + dir.string() + ": " + errno_text(errno);
    return false;
  }
  // Some file systems cannot flush a folder; the rename itself has happened by then.
  if (::fsync(d.get()) != 0 && errno != EINVAL && errno != EROFS) {
    err = "cannot flush the folder " + dir.string() + ": " + errno_text(errno);
    return false;
  }
  return true;
}

}  // namespace

fs::path data_file(const fs::path& data_dir, std::string_view name) {
  if (data_dir.empty()) return {};
  return data_dir / fs::path(name);
}

bool ensure_folder(const fs::path& dir, std::string& err) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  fs::create_directories(dir, ec);
  if (ec) {
    err = "cannot create the folder " + dir.string() + ": " + ec.message();
    return false;
  }
  return true;
}

ReadResult read_file(const fs::path& path, std::vector<uint8_t>& out, std::string& err,
                     size_t max_bytes) {
  // Non-blocking so that a FIFO or a device at the path cannot stall the open; only a
  // regular file is read, and for one the flag changes nothing.
  Fd f(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!f.ok()) {
    // A data folder that is not there, or cannot be, holds no file either.
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::missing;
    err = "cannot open: " + errno_text(errno);
    return ReadResult::failed;
  }
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) {
    err = "cannot examine: " + errno_text(errno);
    return ReadResult::failed;
  }
  if (!S_ISREG(st.st_mode)) {
    err = "is not a regular file";
    return ReadResult::failed;
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > max_bytes) {
    err = "is " + std::to_string(st.st_size) + " bytes long, more than the " +
          std::to_string(max_bytes) + " allowed";
    return ReadResult::failed;
  }
  // The size only sizes the buffer; the read itself stops at max_bytes + 1 so a file that
  // grows underneath us is still caught.
  std::vector<uint8_t> buf(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == buf.size()) {
      if (buf.size() > max_bytes) {
        err = "is longer than the " + std::to_string(max_bytes) + " bytes allowed";
        return ReadResult::failed;
      }
      buf.resize(std::min(max_bytes + 1, buf.size() * 2));
    }
    ssize_t r = ::read(f.get(), buf.data() + got, buf.size() - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      err = "cannot read: " + errno_text(errno);
      return ReadResult::failed;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  if (got > max_bytes) {
    err = "is longer than the " + std::to_string(max_bytes) + " bytes allowed";
    return ReadResult::failed;
  }
  buf.resize(got);
  out = std::move(buf);
  return ReadResult::ok;
}

ReadResult read_file(const fs::path& path, std::string& out, std::string& err,
                     size_t max_bytes) {
  std::vector<uint8_t> bytes;
  const ReadResult r = read_file(path, bytes, err, max_bytes);
  if (r == ReadResult::ok) out.assign(bytes.begin(), bytes.end());
  return r;
}

fs::path temp_path_for(const fs::path& path) {
  fs::path t = path;
  t += ".tmp";
  return t;
}

void set_before_rename_hook(BeforeRenameHook hook) { before_rename_hook() = std::move(hook); }

namespace {

// A fresh temporary file at `tmp`, never an existing one: whatever an earlier crash (or
// anyone else) left there is unlinked first (a link itself, never what it points to), and
// the file is then made with O_EXCL | O_NOFOLLOW, so a link planted in between makes the
// save fail instead of writing through it.
int create_fresh(const fs::path& tmp, std::string& err) {
  struct stat st {};
  if (::lstat(tmp.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      err = "cannot create " + tmp.string() + ": a folder is in the way";
      return -1;
    }
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
      err = "cannot remove the old " + tmp.string() + ": " + errno_text(errno);
      return -1;
    }
  }
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) err = "cannot create " + tmp.string() + ": " + errno_text(errno);
  return fd;
}

// Only a regular file (or nothing) at the path may be replaced: a FIFO, a device, a folder
// or a link there is left alone and the save refused.
bool replaceable(const fs::path& path, std::string& err) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    err = "cannot examine " + path.string() + ": " + errno_text(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  err = path.string() + " is not a regular file (" +
        (S_ISLNK(st.st_mode)    ? "a symbolic link"
         : S_ISDIR(st.st_mode)  ? "a folder"
         : S_ISFIFO(st.st_mode) ? "a FIFO"
         : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                      : "a special file") +
        "), so it is not replaced";
  return false;
}

}  // namespace

bool write_file_atomic(const fs::path& path, std::span<const uint8_t> bytes, std::string& err) {
  const fs::path tmp = temp_path_for(path);
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  if (!replaceable(path, err)) return false;

  Fd f(create_fresh(tmp, err));
  if (!f.ok()) return false;
  auto give_up = [&](std::string why) {
    err = std::move(why);
    std::error_code ec;
    fs::remove(tmp, ec);
    return false;
  };
  std::string why;
  if (!write_all(f.get(), bytes.data(), bytes.size(), why)) return give_up(why);
  if (::fsync(f.get()) != 0)
    return give_up("cannot flush " + tmp.string() + ": " + errno_text(errno));
  if (f.close() != 0) return give_up("cannot close " + tmp.string() + ": " + errno_text(errno));

  if (auto& hook = before_rename_hook(); hook && !hook(tmp)) {
    err = "the save was interrupted before " + tmp.string() + " replaced " + path.string();
    return false;
  }

  // Again just before the rename: the path may have changed while the bytes were written.
  if (!replaceable(path, why)) return give_up(why);
  if (::rename(tmp.c_str(), path.c_str()) != 0)
    return give_up("cannot replace " + path.string() + ": " + errno_text(errno));
  // Without this the rename may still be lost by a crash, bringing the old file back;
  // the new contents are in place either way, so a failure here is reported but the
  // file is not taken back.
  return sync_folder(dir, err);
}

}  // namespace eng::storage
