#pragma once
// The main window's caption and its modified mark.

#include <QString>

namespace v72 {

class ProfileState;
struct KeyCfgState;

// The file name without its folder: everything after the last '/'. A backslash is an ordinary
// character of a file name here.
QString StripDirectory(const QString& path);

// "Norvex Gaming Keyboard Veltrain 712 - " + the current file's name + "*" while the mark is
// shown. Always computed from the state, so a failed save cannot drop the mark. A profile
// without a file shows `untitledName` in its place (empty after New, as the caption always was).
QString MainCaption(const ProfileState& state, const QString& untitledName = {});
QString MainCaption(const KeyCfgState& state);

// The profile as the questions name it: its file's name, what a profile without a file is
// called, or "Untitled".
QString ProfileName(const KeyCfgState& state);

// Sets ModifiedMarkShown when the profile is modified and the mark is not shown yet; true when
// it did (the caption then gains "*").
bool MarkModified(ProfileState& state);

}  // namespace v72
