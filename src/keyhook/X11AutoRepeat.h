#pragma once
// Detectable auto-repeat for the program's X connection while it captures: the X server then
// repeats a held key as presses alone, instead of a release and a press that Qt must pair by
// looking ahead in its queue (a look that misses when the press has not been read yet, as on a
// busy machine). The per-client XKB flag, asked through libxcb-xkb.

#include <memory>

namespace v72 {

class DetectableAutoRepeat {
 public:
  virtual ~DetectableAutoRepeat() = default;   // puts the flag back as it was
};

// The flag set for the running X connection; null when there is none (another platform) or
// the server refuses it: repeats then come as release/press pairs.
std::unique_ptr<DetectableAutoRepeat> AskDetectableAutoRepeat();

}  // namespace v72
