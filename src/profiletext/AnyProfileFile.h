#pragma once
// Profile files of either kind: the binary .V72 and the text form. The kind of a file read is
// told by its content (a .V72 begins with its magic; a file named .V72 that does not is read
// as text only when its first 4 KiB name "veltrain712"), the kind of a file written by its name.

#include <vector>

#include <QString>

#include "profile/ProfileFile.h"
#include "profiletext/TextProfileReader.h"

namespace v72 {

enum class ProfileKind { V72, Text };

// A name ending in .yaml, .yml or .json (any case) is a text profile; anything else a .V72.
ProfileKind KindOfName(const QString& path);
// Bytes that begin with the .V72 magic are a .V72; anything else is read as text.
ProfileKind KindOfContent(QByteArrayView head);

// As ReadProfileFile, for either kind. A text file that breaks a rule is reported as
// "Unsupported file" with the line and column and what was expected there.
// With `sent`, the macros mode 0 names are kept there as well (see ReadProfileFile).
bool ReadAnyProfileFile(const QString& path, KeyProfile& profile, MacroLibrary* library, ProfileProgram program,
                        ProfileReporter& reporter, ProfileKind* kind = nullptr, SentMacros* sent = nullptr);

// Writes the text form through a temporary file renamed over `path`, with the same checks
// and reports as WriteProfileFile.
bool WriteProfileTextFile(const QString& path, const KeyProfile& profile, const MacroLibrary& library,
                          ProfileReporter& reporter);

bool WriteAnyProfileFile(const QString& path, ProfileKind kind, const KeyProfile& profile,
                         const MacroLibrary& library, ProfileReporter& reporter);

// Why a model cannot be saved in either kind (empty when it can): too many macros, or a key
// whose code the file's 16 bits cannot hold.
QString WhyNotSavable(const KeyProfile& profile, const MacroLibrary& library, const ProfileReasonWords& words);

}  // namespace v72
