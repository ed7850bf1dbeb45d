// The header tests in their order, their bounds, and the derived texts.
#include <gtest/gtest.h>

#include "services/files/viewer_error.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/raised_code.h"
#include "tests/harness/temp_dir.h"
#include "viewer/dbf_header.h"

namespace dbfpeek {
namespace {

using testing::put16;

// The tests' table fixture and the scripts' table writer (tools/dbf_table.py,
// which wrote examples/SALES.DBF) lay a table out alike: the same header and
// descriptors, the same first record.
TEST(TableFixture, LaysOutATableAsTheExampleTableIs) {
  const std::string example =
      testing::read_file(std::string(DBFPEEK_SOURCE_DIR) + "/examples/SALES.DBF");
  testing::TableSpec t = testing::sales();
  // The count stands in header bytes 4 to 7, so it has to equal the example's for the first 129
  // bytes to match.
  t.record_count = 25;
  const std::string built = testing::build_table(t);
  // 129 bytes are the 32-byte header, three descriptors of 32 and one closing byte; 38 more are
  // the first record. The check stops the test here, as substr throws when its start lies past the
  // end.
  ASSERT_GE(example.size(), 129u + 38u);
  EXPECT_EQ(built.substr(0, 129), example.substr(0, 129));
  EXPECT_EQ(built.substr(129, 38), example.substr(129, 38));
}

// Makes a header block with a fixed date of 5 March 95 and zeros in the bytes it does not set, so
// a test can change one property at a time.
std::string header_block(uint8_t version, int32_t count, int16_t header_length,
                         int16_t record_length) {
  std::string b(32, '\0');
  b[0] = static_cast<char>(version);
  b[1] = 95;
  b[2] = 3;
  b[3] = 5;
  // Stores the count with its low byte first. The cast to unsigned gives a negative count its
  // two's complement bytes: -5 becomes FB FF FF FF.
  for (int i = 0; i < 4; ++i)
    b[4 + i] = static_cast<char>((static_cast<uint32_t>(count) >> (8 * i)) & 0xFF);
  put16(b, 8, header_length);
  put16(b, 10, record_length);
  return b;
}

// Gives 0 when parse_header accepts the block, which is how the table below marks valid headers.
int code_of(const std::string& block) {
  return testing::raised_code([&] { parse_header(block); });
}

struct Validity {
  uint8_t version;
  int32_t count;
  int16_t header_length;
  int16_t record_length;
  int code;
};

// Each limit is tried on both sides: record length 2 to 4000, header length 63 to 8193, and a
// count of at most 100000000. Negative counts pass, while negative lengths fail. The accepted
// version bytes all have 3 in their low three bits; 0x30, 0xF5 and 0x00 do not.
TEST(Header, TestsAndBounds) {
  const Validity cases[] = {
      {0x03, 25, 129, 38, 0},        {0x83, 25, 129, 38, 0},          {0x8B, 25, 129, 38, 0},
      {0x43, 25, 129, 38, 0},        {0x30, 25, 129, 38, 201},        {0xF5, 25, 129, 38, 201},
      {0x00, 0, 0, 0, 201},          {0x03, 25, 129, 1, 201},         {0x03, 25, 129, 4001, 201},
      {0x03, 25, 129, 2, 0},         {0x03, 25, 129, 4000, 0},        {0x03, 25, 62, 38, 201},
      {0x03, 25, 8194, 38, 201},     {0x03, 25, 63, 38, 0},           {0x03, 25, 8193, 38, 0},
      {0x03, 100000000, 129, 38, 0}, {0x03, 100000001, 129, 38, 201}, {0x03, 0, 129, 38, 0},
      {0x03, -5, 129, 38, 0},        {0x03, INT32_MIN, 129, 38, 0},   {0x03, 25, -1, 38, 201},
      {0x03, 25, 129, -1, 201},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(code_of(header_block(c.version, c.count, c.header_length, c.record_length)), c.code)
        << "version " << int{c.version} << " count " << c.count << " header " << c.header_length
        << " record " << c.record_length;
  }
}

// The field count is the header length less 33, divided by 32 and rounded to the nearest whole
// number, halves to even: 81 gives 1.5 and so 2, 113 gives 2.5 and also 2, and 63 gives 0.94 and
// so 1. Truncating would break the first and last of these. Memo is On for 0x43 too, so the top
// bit alone does not decide it.
TEST(Header, DerivedValues) {
  struct Case {
    uint8_t version;
    int16_t header_length;
    int16_t field_count;
    const char* memo;
  } cases[] = {{0x03, 129, 3, "Off"}, {0x83, 63, 1, "On"},      {0x8B, 81, 2, "On"},
               {0x43, 113, 2, "On"},  {0x03, 8193, 255, "Off"}, {0x03, 97, 2, "Off"}};
  for (const auto& c : cases) {
    const DbfHeader h = parse_header(header_block(c.version, 25, c.header_length, 38));
    EXPECT_EQ(h.version, 3);
    EXPECT_EQ(h.field_count, c.field_count) << c.header_length;
    EXPECT_EQ(h.memo, c.memo);
  }
}

// 16777217 is 2 to the 24th plus one, which a float cannot hold, so record_count falls to 16777216
// while stored_record_count keeps the exact number.
TEST(Header, RecordCountIsSinglePrecision) {
  EXPECT_EQ(parse_header(header_block(3, 16777217, 129, 38)).record_count, 16777216.0f);
  EXPECT_EQ(parse_header(header_block(3, 16777217, 129, 38)).stored_record_count, 16777217);
  EXPECT_EQ(parse_header(header_block(3, 12345678, 129, 38)).record_count, 12345678.0f);
}

TEST(Header, LastUpdateAndFlags) {
  std::string b = header_block(3, 1, 129, 38);
  EXPECT_EQ(parse_header(b).last_update, "3/5/95");
  // The year byte is shown as it is, without cutting it to two digits, and impossible dates are
  // not refused; a byte of 255 must read as unsigned.
  b[1] = 123;
  b[2] = 12;
  b[3] = 31;
  EXPECT_EQ(parse_header(b).last_update, "12/31/123");
  b[1] = 0;
  b[2] = 0;
  b[3] = static_cast<char>(255);
  EXPECT_EQ(parse_header(b).last_update, "0/255/0");

  const DbfHeader off = parse_header(header_block(3, 1, 129, 38));
  EXPECT_EQ(off.production_mdx, "Off");
  EXPECT_EQ(off.encryption, "Off");
  EXPECT_EQ(off.marked, "Off");
  // The three flags get different non-zero values, so a test for exactly 1 would fail. 0x80 is
  // negative where char is signed, so a test for greater than zero would fail as well.
  b[14] = 1;
  b[15] = static_cast<char>(0x80);
  b[28] = 2;
  const DbfHeader on = parse_header(b);
  EXPECT_EQ(on.marked, "On");
  EXPECT_EQ(on.encryption, "On");
  EXPECT_EQ(on.production_mdx, "On");
}

}  // namespace
}  // namespace dbfpeek
