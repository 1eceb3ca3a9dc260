#pragma once
// What the main window asks of the desktop: opening the help page, and the notice to the
// keypad software's resident loader when the window closes. Interfaces, so tests record them.

#include <QUrl>

namespace v72 {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when no program could open it.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

// The resident loader of the keypad software is told to quit when the main window closes.
// No such program runs on this system, so the notice reaches nobody.
class ResidentLoaderNotice {
 public:
  virtual ~ResidentLoaderNotice() = default;
  virtual void NotifyQuit() = 0;
};

class NoResidentLoader : public ResidentLoaderNotice {
 public:
  void NotifyQuit() override {}
};

}  // namespace v72
