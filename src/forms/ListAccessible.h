#pragma once
// The dialogs' lists as a screen reader should find them: each row reads its
// Qt::AccessibleTextRole (else its text), only the current row of a list that has the keyboard
// focus says it is focused (Tab into the next control and the row lets go), and the rows of a
// list that is not shown do not say they are showing.

class QListView;

namespace v72 {

// Marks `list` to be read this way; the first call installs the accessibility factory. Call it
// before the list is shown.
void ExposeAsFollowableList(QListView* list);

}  // namespace v72
