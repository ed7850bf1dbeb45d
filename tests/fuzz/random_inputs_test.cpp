// Every parser and the whole viewer fed random input from fixed seeds: each
// must deliver a result or raise a ViewerError (or end the run), never crash,
// hang or touch memory it does not own. The sanitizer build runs these too.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/key_decoder.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/files/name_rules.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/answer.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/temp_dir.h"
#include "tests/harness/viewer_run.h"
#include "viewer/dbf_header.h"
#include "viewer/field_table.h"

namespace dbfpeek::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// A tenth of the plain build's rounds, because instrumented code runs much slower. The
// whole-viewer test divides this by 100, so it gets 20 tables here and 200 otherwise.
constexpr int rounds = 2000;
#else
constexpr int rounds = 20000;
#endif

// One generator feeds every draw, so the order of calls matters: an added or moved call changes
// all later inputs of that test. Each test seeds its own instance, which keeps the tests
// independent of each other.
class Bytes {
 public:
  explicit Bytes(uint32_t seed) : rng_(seed) {}
  std::string any(size_t max_length) {
    std::string s(std::uniform_int_distribution<size_t>(0, max_length)(rng_), '\0');
    for (char& c : s) c = static_cast<char>(rng_() & 0xFF);
    return s;
  }
  // Bytes drawn mostly from `alphabet`, so that inputs get past the first test.
  std::string from(const std::string& alphabet, size_t max_length) {
    std::string s = any(max_length);
    for (char& c : s) {
      // Seven bytes in eight are replaced and the rest stay random. A character repeated in
      // `alphabet` is drawn more often; an empty alphabet would make the remainder divide by zero.
      if (rng_() % 8 != 0) c = alphabet[rng_() % alphabet.size()];
    }
    return s;
  }
  uint32_t next() { return static_cast<uint32_t>(rng_()); }

 private:
  std::mt19937 rng_;
};

TEST(RandomInputs, HeaderAndDescriptors) {
  Bytes bytes(1);
  for (int i = 0; i < rounds; ++i) {
    std::string block = bytes.any(32);
    // The draw may be shorter than 32 bytes, even empty; padding gives both parsers a full block.
    block.resize(32, '\0');
    if (i % 2) block[0] = 3;
    try {
      const DbfHeader h = parse_header(block);
      EXPECT_GE(h.field_count, 1);
      EXPECT_LE(h.field_count, 255);
    } catch (const ViewerError& e) {
      EXPECT_EQ(e.code(), 201);
    }
    // Outside the try on purpose of the check: descriptors have to parse whatever the bytes are,
    // even when the same block was refused as a header.
    const FieldInfo f = parse_field(block, 1);
    EXPECT_EQ(f.name.size(), 11u);
  }
}

TEST(RandomInputs, NameRules) {
  Bytes bytes(2);
  const CurrentDirectory cwd = [] { return std::optional<std::string>("/work/data"); };
  for (int i = 0; i < rounds; ++i) {
    const std::string name = bytes.from("ab.\\/:*?.C1D", 40);
    try {
      const QualifiedName q = qualify_name(name, cwd);
      if (!q.device) {
        // A loose bound: "C:\WORK\DATA\" is 13 characters and the name at most 40, so only runaway
        // growth reaches it.
        EXPECT_LE(q.text().size(), 200u);
      }
    } catch (const ViewerError& e) {
      EXPECT_TRUE(e.code() == 52 || e.code() == 64 || e.code() == 68) << e.code();
    }
  }
}

TEST(RandomInputs, Answers) {
  Bytes bytes(3);
  for (int i = 0; i < rounds; ++i) {
    const std::string answer = bytes.from("0123456789 .+-eEdD&HhOo!#%,\"", 30);
    const auto number = parse_number_answer(answer);
    if (!number.accepted()) {
      const int code = number.rejection_code;
      EXPECT_TRUE(code == 0 || code == 6 || code == 13) << code;
    }
    const auto text = parse_text_answer(answer);
    if (text.accepted()) {
      // Blanks and quotes are only taken away, so the text cannot outgrow the answer.
      EXPECT_LE(text.value->size(), answer.size());
    }
  }
}

TEST(RandomInputs, KeyDecoder) {
  Bytes bytes(4);
  // Shared by all rounds, so a sequence cut off at the end of one feed is continued by the next
  // round's bytes.
  platform::KeyDecoder decoder;
  for (int i = 0; i < rounds; ++i) {
    decoder.feed(bytes.from("\x1b[O;0123456789~ABCDHFPQRSu$^@", 12));
    while (decoder.next()) {
    }
    if (i % 3 == 0) decoder.resolve();
  }
  // The last round's index is not a multiple of 3 (19999 or 1999), so a partial sequence may still
  // be pending here.
  decoder.resolve();
  while (decoder.next()) {
  }
  EXPECT_FALSE(decoder.waiting_for_more());
}

TEST(RandomInputs, ConsoleKeepsItsCursorInTheGrid) {
  Bytes bytes(5);
  Screen screen(80, 25);
  Console console(screen, nullptr);
  for (int i = 0; i < rounds; ++i) {
    const std::string text = bytes.any(100);
    switch (bytes.next() % 6) {
      case 0:
        console.print_text(text, PrintEnd::stay);
        break;
      case 1:
        console.print_text(text, PrintEnd::next_zone);
        break;
      case 2:
        console.print_text(text, PrintEnd::new_line);
        break;
      case 3:
        console.print_single(static_cast<float>(static_cast<int32_t>(bytes.next())) / 7.0f,
                             PrintEnd::stay);
        break;
      case 4:
        // The narrowing also yields zero, negative and far too large columns.
        console.tab_to(static_cast<int16_t>(bytes.next()));
        break;
      case 5:
        console.write_text(text);
        break;
    }
    ASSERT_GE(console.cursor_line(), 1);
    ASSERT_LE(console.cursor_line(), 24);
    ASSERT_GE(console.cursor_column(), 1);
    ASSERT_LE(console.cursor_column(), 81);
  }
}

TEST(RandomInputs, WholeViewerOnDamagedTables) {
  // Tables that pass the header tests but hold random descriptors and
  // records, browsed with random keys.
  TempDir dir;
  Bytes bytes(6);
  const int tables = rounds / 100;
  for (int i = 0; i < tables; ++i) {
    std::string table = bytes.any(600);
    table.resize(std::max<size_t>(table.size(), 32), '\0');
    table[0] = 3;
    // Header lengths run from 63 to 662 and record lengths from 2 to 201, whereas the file has 32
    // to 600 bytes, so the header can promise more than the file holds.
    put16(table, 8, 63 + static_cast<int>(bytes.next() % 600));
    put16(table, 10, 2 + static_cast<int>(bytes.next() % 200));
    // The top byte of the little-endian record count: zero keeps the count below 16777216 and
    // never negative.
    table[7] = 0;
    const std::string path = dir.write("T.DBF", table);
    std::vector<Key> keys = chars(bytes.from("yyyyg1\r2.5\r\x1b", 40));
    keys.insert(keys.begin(), ch('y'));
    const ViewerOutcome out = run_viewer_with({path}, keys);
    EXPECT_FALSE(out.uncaught_error.has_value());
    // Random keys may run out before the viewer ends, so still waiting for one is a valid outcome.
    EXPECT_TRUE(out.status == exit_normal || out.status == exit_aborted ||
                out.status == still_waiting)
        << out.status;
  }
}

}  // namespace
}  // namespace dbfpeek::testing
