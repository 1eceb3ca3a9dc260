#pragma once
// The 45 key actions back to back, as the download reads them, and where each chunk of
// mode 0 lands in the keypad's memory: the one place that knows the keypad's address layout.

#include <array>
#include <cstddef>
#include <cstdint>

#include "profile/KeyProfile.h"

namespace v72 {

inline constexpr std::size_t DeviceImageSize = SlotCount * KeyActionSize;   // 1530

// The keypad's memory: blocks of 256 bytes, each with 4 unused bytes first and then at most
// 7 keys back to back.
inline constexpr int KeypadBlockSize = 256;
inline constexpr int KeypadBlockLead = 4;
inline constexpr int KeysPerBlock = 7;
inline constexpr std::size_t KeypadMemorySize = 3 * KeypadBlockSize;   // 768

// A key goes in 9 chunks of 4 bytes: its 34 and two more, which the next key's first chunk
// writes again (or, at a block's end, land in its spare bytes).
inline constexpr int ChunkBytes = 4;
inline constexpr int ChunksPerKey = 9;

using DeviceImage = std::array<std::uint8_t, DeviceImageSize>;

DeviceImage BuildDeviceImage(const KeyProfile& profile);

// Keypad address of the first byte of key k (0..14) of mode 0.
constexpr int KeyAddress(int key) {
  return key / KeysPerBlock * KeypadBlockSize + KeypadBlockLead + static_cast<int>(KeyActionSize) * (key % KeysPerBlock);
}

// Image offset of the bytes sent at keypad address `address` (4..551).
constexpr int ImageOffsetOfAddress(int address) {
  return address / KeypadBlockSize * KeysPerBlock * static_cast<int>(KeyActionSize) + address % KeypadBlockSize -
         KeypadBlockLead;
}

// The end of what a download writes: the last key's last chunk.
inline constexpr int KeypadWrittenEnd = KeyAddress(KeyCount - 1) + ChunksPerKey * ChunkBytes;   // 552

}  // namespace v72
