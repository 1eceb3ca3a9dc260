#pragma once
// The Open and Save As dialogs behind a small interface, so tests answer them without a window.

#include <optional>

#include <QString>

namespace v72 {

// Open accepts the extension in any case, and text profiles; Save As appends ".V72" itself
// unless the name is a text profile's (.yaml, .yml, .json). The filters are in FileFilters.h.
inline constexpr char TextProfileSuffix[] = ".v72.yaml";

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen path, or nothing when the user cancelled. `current` is the dialog's file name
  // (the file it starts from; may be empty).
  virtual std::optional<QString> ChooseOpenFile(const QString& current) = 0;
  virtual std::optional<QString> ChooseSaveFile(const QString& current) = 0;
};

}  // namespace v72
