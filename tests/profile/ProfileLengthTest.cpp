// The length a .V72 announces is the length it must have: a file one byte short of any
// record boundary is refused by both readers (from a file and from bytes) with where it
// ends, one byte long reads as if the extra byte were not there. Each count at the edges
// of the count field.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ProfileFixture.h"
#include "QtPrinters.h"
#include "RecordingReporter.h"
#include "profile/ProfileFile.h"

using namespace v72;
using fixture::ProfileBytes;

namespace {

// The count's macros with something in the last byte of each record, so that a byte
// missing at the end changes what is read.
ProfileBytes Filled(std::uint16_t count) {
  ProfileBytes f(count);
  for (int slot = 0; slot < SlotCount; ++slot) f.displayText(slot, u"k");
  for (int i = 0; i < count; ++i) {
    f.name(i, u"m");
    std::vector<std::uint8_t> body(KeyActionSize, 0);
    body.back() = static_cast<std::uint8_t>(1 + i % 255);
    f.body(i, body);
  }
  return f;
}

TEST(ProfileLength, OneByteShortOfAnyBoundaryIsRefusedOneByteLongReadsTheSame) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.V72");
  for (const std::uint16_t count : {0, 1, 2, 255, 256, 65535}) {
    SCOPED_TRACE(count);
    const ProfileBytes whole = Filled(count);
    const std::size_t size = ProfileFileSize(count);
    ASSERT_EQ(whole.bytes().size(), size);
    KeyProfile wanted;
    std::vector<MacroEntry> wantedMacros;
    ASSERT_TRUE(ParseProfile(whole.bytes(), wanted, &wantedMacros));

    // Every place a record ends, for the small counts; the end of the file for all.
    std::vector<std::size_t> cuts = {size - 1};
    if (count <= 2) {
      for (std::size_t b = HeaderSize; b < FixedPartSize; b += SlotRecordSize) cuts.insert(cuts.end(), {b - 1, b, b + 1});
      const std::size_t names = FixedPartSize + NameRecordSize * count;
      for (std::size_t b : {FixedPartSize, names}) cuts.insert(cuts.end(), {b - 1, b, b + 1});
    }
    for (const std::size_t cut : cuts) {
      if (cut >= size) continue;
      SCOPED_TRACE(cut);
      ProfileBytes shortFile = whole;
      shortFile.resize(cut);
      KeyProfile profile;
      std::vector<MacroEntry> macros;
      EXPECT_FALSE(ParseProfile(shortFile.bytes(), profile, &macros));
      ASSERT_TRUE(shortFile.writeTo(path));
      RecordingReporter reporter;
      MacroLibrary library;
      EXPECT_FALSE(ReadProfileFile(path, profile, &library, ProfileProgram::Loader, reporter));
      ASSERT_EQ(reporter.texts.size(), 1u);
      EXPECT_TRUE(reporter.texts[0].endsWith(QStringLiteral("the file ends after %1 bytes (a profile has %2)")
                                                  .arg(cut).arg(cut < HeaderSize ? FixedPartSize : size)))
          << reporter.texts[0].toStdString();
      EXPECT_EQ(library.Count(), 0u);
    }

    for (const std::size_t length : {size, size + 1}) {
      SCOPED_TRACE(length);
      ProfileBytes file = whole;
      file.resize(length);
      if (length > size) file.byte(length - 1, 0x55);
      KeyProfile profile;
      std::vector<MacroEntry> macros;
      ASSERT_TRUE(ParseProfile(file.bytes(), profile, &macros));
      EXPECT_EQ(profile, wanted);
      EXPECT_TRUE(macros == wantedMacros);
      ASSERT_TRUE(file.writeTo(path));
      RecordingReporter reporter;
      MacroLibrary library;
      KeyProfile read;
      ASSERT_TRUE(ReadProfileFile(path, read, &library, ProfileProgram::Loader, reporter));
      EXPECT_EQ(read, wanted);
      EXPECT_EQ(library.Count(), std::size_t(count));
      if (count > 0) {
        EXPECT_EQ(library.At(count - 1).body.back(), wantedMacros.back().body.back());
      }
    }
  }
}

}  // namespace
