// The profile reader as the programs use it (ReadProfile on an open file, record by record),
// and the atomic writer's refusals: no crash, leak or undefined behaviour on any bytes;
// whatever is accepted is saved and read again to the same profile, and a save that is
// refused (a folder, a FIFO or a read-only file in the target's place) changes nothing and
// leaves nothing behind. Built twice: with the macro library (KeyCfgTool) and with only the
// macros mode 0 names (the loader's form).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/SafeFile.h"
#include "profile/ProfileFile.h"

namespace {

using namespace v72;

// A folder of the fuzzer's own, emptied between inputs.
const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/fuzz_profile.XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return folder;
}

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(Folder().c_str())) {
    while (const dirent* e = ::readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    ::closedir(dir);
  }
  return names;
}

void Empty() {
  for (const std::string& name : Entries()) {
    const std::string path = Folder() + "/" + name;
    ::chmod(path.c_str(), 0700);
    if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
  }
}

enum class Place { Nothing, File, ReadOnlyFile, Folder, Fifo, DanglingLink, Count };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto place = static_cast<Place>(data[0] % static_cast<int>(Place::Count));
  ++data, --size;

  // The bytes as a file, read from its descriptor.
  const int memory = ::memfd_create("profile", MFD_CLOEXEC);
  if (memory < 0) std::abort();
  if (size > 0 && ::write(memory, data, size) != static_cast<ssize_t>(size)) std::abort();
  RegularFileReader file;
  if (!file.Open(QString::fromStdString("/proc/self/fd/" + std::to_string(memory)))) std::abort();
  KeyProfile profile;
  std::vector<MacroEntry> macros;
  SentMacros sent;
  const bool keep = V72_FUZZ_KEEP_MACROS;
  const bool read = !ReadProfile(file, profile, keep ? &macros : nullptr, {}, keep ? nullptr : &sent);
  ::close(memory);
  if (!read) return 0;
  if (!keep && sent.entries.size() > 15) std::abort();

  MacroLibrary library;
  library.AppendAll(std::move(macros));
  if (FindCodeThatDoesNotFit(profile)) return 0;

  // Saved over whatever is in the target's place.
  Empty();
  const std::string target = Folder() + "/p.V72";
  switch (place) {
    case Place::Nothing: break;
    case Place::File:
    case Place::ReadOnlyFile: {
      const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0 || ::write(fd, "old", 3) != 3) std::abort();
      ::close(fd);
      if (place == Place::ReadOnlyFile) ::chmod(target.c_str(), 0444);
      break;
    }
    case Place::Folder: ::mkdir(target.c_str(), 0700); break;
    case Place::Fifo: ::mkfifo(target.c_str(), 0600); break;
    case Place::DanglingLink: ::symlink("made.V72", target.c_str()); break;
    case Place::Count: break;
  }
  const std::vector<std::string> before = Entries();
  const QByteArray bytes = SerializeProfile(profile, library);
  QString reason;
  const bool saved = WriteFileAtomically(QString::fromStdString(target), bytes, reason);
  // Root writes past modes: a read-only file is refused only for others.
  const bool refused = place == Place::Folder || place == Place::Fifo ||
                       (place == Place::ReadOnlyFile && ::geteuid() != 0);
  if (saved == refused) std::abort();
  if (!saved) {
    if (Entries() != before || reason.isEmpty()) std::abort();
    return 0;
  }
  const std::string written = place == Place::DanglingLink ? Folder() + "/made.V72" : target;
  RegularFileReader back;
  KeyProfile again;
  std::vector<MacroEntry> macrosAgain;
  if (!back.Open(QString::fromStdString(written)) || ReadProfile(back, again, &macrosAgain)) std::abort();
  if (!(again == profile) || !(macrosAgain == library.Entries())) std::abort();
  return 0;
}
