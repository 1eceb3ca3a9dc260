/*
 * Keeps entries in order and, while a change list is attached, notes each single insert or removal
 * with its position and entry, so an undo step can replay it. AppendAll and Clear are bulk and not
 * noted.
 */
#include "profile/MacroLibrary.h"

#include <algorithm>
#include <iterator>

#include "profile/ProfileText.h"

namespace v72 {

void MacroLibrary::Append(std::u16string_view name, const KeyAction& body) {
  entries_.push_back(MacroEntry{FieldText(name), body});
  if (changes_) changes_->push_back({true, entries_.size() - 1, entries_.back()});
}

void MacroLibrary::AppendAll(std::vector<MacroEntry>&& entries) {
  // An empty library takes the vector whole, without moving entries one by one.
  if (entries_.empty()) {
    entries_ = std::move(entries);
    return;
  }
  entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()),
                  std::make_move_iterator(entries.end()));
}

void MacroLibrary::RemoveAt(std::size_t i) {
  if (i >= entries_.size()) return;
  // Noted before the erase, while the entry still exists to be copied.
  if (changes_) changes_->push_back({false, i, entries_[i]});
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
}

void MacroLibrary::InsertAt(std::size_t i, MacroEntry entry) {
  // An index past the end is clamped, so the entry is appended.
  i = std::min(i, entries_.size());
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i), std::move(entry));
  if (changes_) changes_->push_back({true, i, entries_[i]});
}

}  // namespace v72
