#pragma once
// The profile named on the command line, read on a thread of its own while the main window is
// built: with a second core the window's first frame no longer waits for a large file.

#include <future>
#include <optional>

#include <QString>

#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"

namespace v72 {

struct ProfileRead {
  KeyProfile profile;
  MacroLibrary library;
};

class ProfileReadAhead {
 public:
  explicit ProfileReadAhead(const QString& path);   // starts reading `path`
  ~ProfileReadAhead();                               // waits for the read to end
  ProfileReadAhead(const ProfileReadAhead&) = delete;
  ProfileReadAhead& operator=(const ProfileReadAhead&) = delete;

  // What was read from `path`, once. Nothing for another path, or when the read failed or had
  // anything to say: the caller then reads the file itself, so the user hears of it in the
  // program's words and language, which the thread does not have.
  std::optional<ProfileRead> Take(const QString& path);

 private:
  QString path_;
  std::future<std::optional<ProfileRead>> result_;
};

}  // namespace v72
