// The text writer's output in chunks: a failed chunk ends the write and says so, and a text
// longer than a chunk still goes out whole.

#include <gtest/gtest.h>

#include "profiletext/TextProfileWriter.h"

using namespace v72;

namespace {

MacroLibrary ManyMacros(int n) {
  MacroLibrary library;
  for (int i = 0; i < n; ++i) library.Append(std::u16string(255, static_cast<char16_t>(0x4E00 + i % 500)), KeyAction{});
  return library;
}

TEST(TextWriter, AFailedChunkEndsTheWriteAndSaysSo) {
  const MacroLibrary library = ManyMacros(3000);
  const QByteArray whole = ProfileTextBytes(KeyProfile{}, library);
  QByteArray joined;
  int chunks = 0;
  EXPECT_TRUE(WriteProfileText(KeyProfile{}, library, [&](QByteArrayView chunk) {
    joined.append(chunk);
    return ++chunks > 0;
  }));
  EXPECT_GT(chunks, 2);
  EXPECT_EQ(joined, whole);

  for (const int failing : {1, 2, chunks}) {
    SCOPED_TRACE(failing);
    int calls = 0;
    EXPECT_FALSE(WriteProfileText(KeyProfile{}, library, [&](QByteArrayView) { return ++calls < failing; }));
    EXPECT_EQ(calls, failing);   // nothing offered after the failure
  }
}

TEST(TextWriter, ATextLongerThanAChunkGoesOutWhole) {
  // Every unit takes its longest spelling: an escape, or with a lone surrogate the unit form.
  const std::u16string escaped(400000, u'\x01');
  const std::u16string lone = escaped + u'\xD800';
  for (const std::u16string* label : {&escaped, &lone}) {
    KeyProfile profile;
    profile.Slot(0, 0).displayText = *label;
    const QByteArray text = ProfileTextBytes(profile, MacroLibrary{});
    const QByteArray expected = label == &escaped
                                    ? "label: \"" + QByteArray("\\u0001").repeated(400000) + "\"}\n"
                                    : "label_utf16: \"" + QByteArray("0001 ").repeated(400000) + "d800\"}\n";
    EXPECT_TRUE(text.contains(expected)) << text.left(300).toStdString();
    EXPECT_TRUE(text.endsWith("macros: []\n"));
  }
}

}  // namespace
