#pragma once
// The main window's caption and its modified mark.

#include <QString>

namespace v72 {

class ProfileState;

// The file name without its folder: everything after the last '/'. A backslash is an ordinary
// character of a file name here.
QString StripDirectory(const QString& path);

// "Norvex Gaming Keyboard Veltrain 712 - " + the current file's name + "*" while the mark is
// shown. Always computed from the state, so a failed save cannot drop the mark.
QString MainCaption(const ProfileState& state);

// Sets ModifiedMarkShown when the profile is modified and the mark is not shown yet; true when
// it did (the caption then gains "*").
bool MarkModified(ProfileState& state);

}  // namespace v72
