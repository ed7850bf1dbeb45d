// A character typed on a UTF-8 terminal is one byte of the screen's code page
// in the answer, shown as that glyph; one the page cannot hold sounds the bell
// and is not typed; the key poll drops it.
#include <gtest/gtest.h>

#include "platform/code_pages.h"
#include "platform/key_codes.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/keyboard/keyboard_input.h"
#include "tests/harness/scripted_keys.h"
#include "tests/harness/test_keys.h"

namespace dbfpeek {
namespace {

using platform::CodePage;
using platform::Key;
using testing::ch;
using testing::ScriptedKeys;
using testing::unicode;

// One row: the code page decides which byte a typed character becomes and whether it can be typed
// at all.
struct TypedCase {
  CodePage page;
  std::vector<Key> keys;  // Enter is added
  std::string answer;
  int bells;
};

TEST(TypedCharacters, OneByteOfTheScreensSetOrTheBell) {
  const std::vector<Key> letters = {unicode(U'é'), unicode(U'ñ'), unicode(U'ö'), unicode(U'│')};
  // The same four letters give four bytes on cp437 but three and a bell on cp1252, which has no
  // line-drawing character. On cp437 a character the page lacks leaves no gap: a and b stand next
  // to each other, with a bell for each of the two between them.
  const TypedCase cases[] = {
      {CodePage::cp437, letters, "\x82\xa4\x94\xb3", 0},
      {CodePage::cp1252, letters, "\xe9\xf1\xf6", 1},
      {CodePage::cp866, {unicode(U'Ж'), unicode(U'│')}, "\x86\xb3", 0},
      {CodePage::cp437, {ch('a'), unicode(U'中'), unicode(U'\U0001F600'), ch('b')}, "ab", 2},
      {CodePage::cp437, {unicode(0xFFFD)}, "", 1},
  };
  for (const TypedCase& c : cases) {
    Screen screen(80, 25);
    Console console(screen, nullptr, 1, 1);
    // The page is selected before any key is read, since it decides the byte each character turns
    // into.
    console.select_code_page(c.page);
    ScriptedKeys keys(&screen);
    KeyboardInput input({}, console, keys);
    std::vector<Key> typed = c.keys;
    typed.push_back(ch(platform::control::carriage_return));
    keys.type_slowly(typed);
    EXPECT_EQ(input.edit_line(), c.answer) << platform::code_page_name(c.page);
    EXPECT_EQ(screen.line_text(1).substr(0, c.answer.size()), c.answer);
    EXPECT_EQ(screen.bell_count(), c.bells) << platform::code_page_name(c.page);
  }
}

TEST(TypedCharacters, TypedAheadCharactersAreTypedAsOneGroup) {
  Screen screen(80, 25);
  Console console(screen, nullptr, 1, 1);
  ScriptedKeys keys(&screen);
  KeyboardInput input({}, console, keys);
  keys.type_ahead({unicode(U'é'), ch('x'), unicode(U'中'), unicode(U'ö'),
                   ch(platform::control::carriage_return)});
  // A character the page lacks is left out with its bell while the rest of the group is typed,
  // unlike a group over the length limit, which is refused whole. The bytes are those of cp437,
  // which this console has without a page being selected.
  EXPECT_EQ(input.edit_line(), "\x82x\x94");
  EXPECT_EQ(screen.bell_count(), 1);
}

TEST(TypedCharacters, KeyPollGivesTheByteAndDropsWhatTheSetLacks) {
  Screen screen(80, 25);
  Console console(screen, nullptr, 1, 1);
  console.select_code_page(CodePage::cp1252);
  ScriptedKeys keys(&screen);
  KeyboardInput input({}, console, keys);
  keys.type_ahead({unicode(U'中'), unicode(U'é')});
  // poll_key doesn't wait for a key, so without this step the first poll could find nothing there
  // yet.
  keys.wait();  // the keys arrive
  // One poll passes over the character cp1252 lacks and gives the next one, so an empty result
  // means that no usable key is waiting, not that one was dropped. The second poll shows this.
  EXPECT_EQ(input.poll_key(), "\xe9");
  EXPECT_EQ(input.poll_key(), "");
  EXPECT_EQ(screen.bell_count(), 0);
}

}  // namespace
}  // namespace dbfpeek
