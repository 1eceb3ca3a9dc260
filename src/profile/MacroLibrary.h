#pragma once
// The named macros of a profile, in order: AssignCode 10 + i refers to entry i.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "profile/KeyProfile.h"
#include "profile/MacroName.h"

namespace v72 {

struct MacroEntry {
  MacroName name;   // at most MaxTextUnits units
  KeyAction body{};      // a key action in macro layout

  bool operator==(const MacroEntry&) const = default;
};

// One change of the library, as an undo step keeps it: `entry` went in at `at`, or came out.
struct LibraryChange {
  bool inserted = true;
  std::size_t at = 0;
  MacroEntry entry;
};

class MacroLibrary {
 public:
  MacroLibrary() = default;
  // A copy notes nothing: the notes belong to the edit of one library.
  MacroLibrary(const MacroLibrary& other) : entries_(other.entries_) {}
  MacroLibrary(MacroLibrary&& other) noexcept : entries_(std::move(other.entries_)) {}
  MacroLibrary& operator=(const MacroLibrary& other) {
    entries_ = other.entries_;
    return *this;
  }
  MacroLibrary& operator=(MacroLibrary&& other) noexcept {
    entries_ = std::move(other.entries_);
    return *this;
  }

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const MacroEntry& At(std::size_t i) const { return entries_.at(i); }
  const std::vector<MacroEntry>& Entries() const { return entries_; }

  // The name is cut to what a text field holds.
  void Append(std::u16string_view name, const KeyAction& body);
  // Appends entries whose names already fit a text field (as the file reader produces them).
  void AppendAll(std::vector<MacroEntry>&& entries);
  void RemoveAt(std::size_t i);
  // Puts `entry` back at position i (at most Count()), as it was before it was removed.
  void InsertAt(std::size_t i, MacroEntry entry);
  // Replaces the whole library; not noted (a file opened, New).
  void Clear() { entries_.clear(); }

  // While set, every Append, RemoveAt and InsertAt is noted in `changes`, in order, so that
  // an undo step keeps only what changed of a library of 65,535 macros.
  void NoteChangesIn(std::vector<LibraryChange>* changes) { changes_ = changes; }

  bool operator==(const MacroLibrary& other) const { return entries_ == other.entries_; }

 private:
  std::vector<MacroEntry> entries_;
  std::vector<LibraryChange>* changes_ = nullptr;
};

}  // namespace v72
