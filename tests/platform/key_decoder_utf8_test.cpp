// Characters typed on a UTF-8 terminal: each valid sequence is one unicode
// key, also when it arrives in pieces; bytes that are not valid UTF-8 are
// character keys one by one, as without UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "tests/harness/test_keys.h"

namespace dbfpeek::platform {
namespace {

using dbfpeek::testing::ch;
using dbfpeek::testing::unicode;

// Every piece is fed to the same decoder before a key is taken, so a split sequence is joined only
// by what the decoder holds between feeds.
std::vector<Key> decode(const std::vector<std::string>& pieces, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  for (const auto& piece : pieces) decoder.feed(piece);
  // Ends the wait for more bytes: without it a cut-off "\xe2\x94" would stay held and its two
  // character keys would be missing.
  decoder.resolve();
  std::vector<Key> keys;
  while (auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

struct Utf8Case {
  const char* what;
  // One feed call per element.
  std::vector<std::string> pieces;
  std::vector<Key> keys;
};

TEST(KeyDecoderUtf8, SequencesAndInvalidBytes) {
  // The rejected rows have the bit layout of a sequence but a forbidden value: C0 AF and E0 80 AF
  // both give 0x2F, ED A0 80 gives 0xD800, F4 90 80 80 gives 0x110000.
  const Utf8Case cases[] = {
      {"two bytes", {"\xc3\xa9"}, {unicode(U'é')}},
      {"three bytes", {"\xe2\x94\x82"}, {unicode(U'│')}},
      {"four bytes", {"\xf0\x9f\x98\x80"}, {unicode(U'\U0001F600')}},
      {"CJK", {"\xe4\xb8\xad"}, {unicode(U'中')}},
      {"between ASCII", {"a\xc3\xb1z"}, {ch('a'), unicode(U'ñ'), ch('z')}},
      {"in pieces", {"\xe2", "\x94", "\x82"}, {unicode(U'│')}},
      {"after Esc", {"\x1b\xc3\xb6"}, {ch(27), unicode(U'ö')}},
      {"bad continuation", {"\xc3\x41"}, {ch(0xC3), ch('A')}},
      {"overlong two bytes", {"\xc0\xaf"}, {ch(0xC0), ch(0xAF)}},
      {"overlong three bytes", {"\xe0\x80\xaf"}, {ch(0xE0), ch(0x80), ch(0xAF)}},
      {"surrogate", {"\xed\xa0\x80"}, {ch(0xED), ch(0xA0), ch(0x80)}},
      {"above U+10FFFF", {"\xf4\x90\x80\x80"}, {ch(0xF4), ch(0x90), ch(0x80), ch(0x80)}},
      {"no lead byte", {"\xf5\x80"}, {ch(0xF5), ch(0x80)}},
      {"lone continuation", {"\xa9"}, {ch(0xA9)}},
      {"cut short", {"\xe2\x94"}, {ch(0xE2), ch(0x94)}},
      {"cut by ESC", {"\xc3\x1b"}, {ch(0xC3), ch(27)}},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(decode(c.pieces), c.keys) << c.what;
}

TEST(KeyDecoderUtf8, WaitsForTheRestOfASequence) {
  KeyDecoder decoder(true);
  decoder.feed("\xe2\x94");
  // 0xE2 announces three bytes and two are here; resolve() is not called, so they stay held.
  EXPECT_TRUE(decoder.waiting_for_more());
  EXPECT_FALSE(decoder.next());
  decoder.feed("\x82");
  // The empty next() above must not have dropped the held bytes, or 0x82 could not complete
  // U+2502.
  EXPECT_EQ(decoder.next(), unicode(U'│'));
}

TEST(KeyDecoderUtf8, WithoutUtf8EveryByteIsAKey) {
  EXPECT_EQ(decode({"\xc3\xa9"}, false), (std::vector<Key>{ch(0xC3), ch(0xA9)}));
}

}  // namespace
}  // namespace dbfpeek::platform
