// The text entry: edits in the order they happened, a held Backspace, the character limit,
// and what outside text may hold (valid UTF-8, no control characters, never half a
// user-perceived character).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/input/Input.h"
#include "engine/platform/Utf8Text.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace {

namespace utf8 = eng::utf8;

// Sequences that are one character on screen (grapheme clusters).
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 5 code points
const std::string kThumbTone = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";                                     // 2
const std::string kHeart = "\xE2\x9D\xA4\xEF\xB8\x8F";                                                 // 2, with VS16
const std::string kEAcute = "e\xCC\x81";                                                              // 2, combining
const std::string kFlagTr = "\xF0\x9F\x87\xB9\xF0\x9F\x87\xB7";                                        // 2

TEST(Utf8Text, CleanDropsInvalidBytesAndControlCharacters) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Çağrı Şen", "Çağrı Şen"},
      {"a\xFF" "b", "ab"},                       // a byte that starts nothing
      {"a\xC0\xAF" "b", "ab"},                   // overlong '/'
      {"a\xE2\x82", "a"},                        // cut short at the end
      {"a\xED\xA0\x80" "b", "ab"},               // a UTF-16 surrogate
      {"a\tb\nc\rd\x1B" "e\x7F" "f", "abcdef"},  // C0 and DEL
      {std::string("a\0b", 3), "ab"},
      {"a\xC2\x85" "b\xC2\x9F" "c\xC2\xA0" "d", "abc\xC2\xA0" "d"},  // C1 go, no-break space stays
      {kFamily + kEAcute, kFamily + kEAcute},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8::clean(c.in), c.out) << c.in;
}

TEST(Utf8Text, PrefixCountsCodePointsAndNeverCutsACharacterInHalf) {
  struct Case {
    std::string in;
    size_t limit;
    std::string out;
  };
  const Case cases[] = {
      {"ŞĞÜ", 2, "ŞĞ"},  // two-byte letters count once each
      {"ab" + kFamily, 6, "ab"},
      {"ab" + kFamily, 7, "ab" + kFamily},
      {"a" + kThumbTone, 2, "a"},
      {"a" + kHeart, 2, "a"},
      {"a" + kEAcute, 2, "a"},
      {"a" + kFlagTr + kFlagTr, 4, "a" + kFlagTr},
      {"abc", 0, ""},
      {"", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8::prefix(c.in, c.limit), c.out) << c.in << " / " << c.limit;
  EXPECT_EQ(utf8::codePoints("a" + kFamily + "Ş"), 7u);
  EXPECT_EQ(utf8::lastCharacterStart("ab" + kFamily), 2u);
  EXPECT_EQ(utf8::lastCharacterStart("x" + kEAcute), 1u);
  EXPECT_EQ(utf8::lastCharacterStart(""), 0u);
}

class Alan : public coretest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto& g = eng::createObject("Alan");
    shown = &g.addComponent<eng::Text>();
    field = &g.addComponent<eng::InputField>();
    field->focused = true;
    frames(1);
  }
  eng::Input& in() { return eng::input(); }
  eng::Text* shown = nullptr;
  eng::InputField* field = nullptr;
};

TEST_F(Alan, EditsOfOneFrameApplyInTheOrderTheyHappened) {
  field->setText("Zeyne");
  in().queueKey(eng::Key::Backspace, true);  // a slip, corrected at once
  in().queueText("e");
  in().queueText("p");
  frames(1);
  EXPECT_EQ(field->text, "Zeynep");
  in().queueKey(eng::Key::Backspace, false);
  in().queueText("!");
  in().queueKey(eng::Key::Backspace, true);
  frames(1);
  EXPECT_EQ(field->text, "Zeynep");
  EXPECT_EQ(shown->text, "Zeynep");
}

TEST_F(Alan, AHeldBackspaceErasesOnEveryRepeat) {
  field->setText("Ada" + kFamily + kEAcute);
  in().queueKey(eng::Key::Backspace, true);
  frames(1);
  EXPECT_EQ(field->text, "Ada" + kFamily);  // the mark goes with its letter
  in().queueKeyRepeat(eng::Key::Backspace);
  in().queueKeyRepeat(eng::Key::Backspace);
  frames(1);
  EXPECT_EQ(field->text, "Ad");  // the whole family, then a letter
  EXPECT_FALSE(in().keyDown(eng::Key::Backspace));  // a repeat is no new press
  in().queueKey(eng::Key::Backspace, false);
  in().queueKeyRepeat(eng::Key::Backspace);  // after the release: nothing held
  frames(1);
  EXPECT_EQ(field->text, "Ad");
}

TEST_F(Alan, TypingStopsAtTheLimitWithoutHalfACharacter) {
  field->characterLimit = 32;
  field->setText(std::string(30, 'W'));
  in().queueText("ŞĞÜ");
  frames(1);
  EXPECT_EQ(field->text, std::string(30, 'W') + "ŞĞ");
  EXPECT_EQ(utf8::codePoints(field->text), 32u);
  // A mark that would join the last letter no longer fits: the letter stays as it was.
  in().queueText("\xCC\x81");
  frames(1);
  EXPECT_EQ(field->text, std::string(30, 'W') + "ŞĞ");
  in().queueKey(eng::Key::Backspace, true);
  in().queueText(kFamily);  // five code points where one is free
  in().queueText("x\x07");
  frames(1);
  EXPECT_EQ(field->text, std::string(30, 'W') + "Şx");
}

TEST_F(Alan, SetTextCleansAndCutsAMillionCharactersInOnePass) {
  field->characterLimit = 32;
  std::string big;
  for (int i = 0; i < 1000000; ++i) big += i % 7 == 3 ? "\x01" : "Ş";
  field->setText(big);
  EXPECT_EQ(utf8::codePoints(field->text), 32u);
  EXPECT_EQ(field->text.find('\x01'), std::string::npos);
  field->characterLimit = 0;
  field->setText(big);
  EXPECT_EQ(utf8::codePoints(field->text), 1000000u - 1000000u / 7 - (1000000 % 7 > 3 ? 1 : 0));
  field->setText("a\xFF\n" + kHeart);
  EXPECT_EQ(field->text, "a" + kHeart);
  EXPECT_EQ(shown->text, "a" + kHeart);
}

}  // namespace
