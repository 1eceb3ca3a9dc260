/*
 * Lays each slot's key action end to end into a zeroed image, slot r starting at byte r ×
 * KeyActionSize.
 */
#include "download/DeviceImage.h"

#include <algorithm>

namespace v72 {

DeviceImage BuildDeviceImage(const KeyProfile& profile) {
  DeviceImage image{};
  for (std::size_t r = 0; r < SlotCount; ++r)
    std::copy(profile.keySlots[r].action.begin(), profile.keySlots[r].action.end(),
              image.begin() + static_cast<std::ptrdiff_t>(r * KeyActionSize));
  return image;
}

}  // namespace v72
