// Field descriptors: names cleaned from the first NUL, offsets, values.
#include <gtest/gtest.h>

#include "services/files/viewer_error.h"
#include "viewer/field_table.h"
#include "viewer/viewer.h"

namespace dbfpeek {
namespace {

// Builds 32-byte field descriptors for parse_field: the name in bytes 0 to 10, the type in 11,
// width in 16, decimals in 17 and the index flag in 31, with NUL elsewhere. The tests parse these,
// then cut values out of a record with field_value, and check right_align by itself. A name longer
// than 11 bytes would be overwritten by the type.
std::string descriptor(const std::string& name11, char type, int width, int decimals, int flag) {
  std::string d(32, '\0');
  d.replace(0, name11.size(), name11);
  d[11] = type;
  d[16] = static_cast<char>(width);
  d[17] = static_cast<char>(decimals);
  d[31] = static_cast<char>(flag);
  return d;
}

// Bytes after the first NUL are dropped even if they are letters, and blanks fill the name to 11:
// AB, NUL, CD becomes AB and nine blanks.
TEST(FieldTable, NamesAreCleanedFromTheFirstNul) {
  const std::string nul(1, '\0');
  struct Case {
    std::string stored;
    std::string name;
  } cases[] = {
      {"NAME" + std::string(7, '\0'), "NAME       "},
      {"ABCDEFGHIJ" + nul, "ABCDEFGHIJ "},
      {nul + "ABCDEFGHIJ", "           "},
      {"ABCDEFGHIJK", "ABCDEFGHIJK"},
      {"AB" + nul + "CD" + nul + "EFGH", "AB         "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_field(descriptor(c.stored, 'C', 1, 0, 0), 1).name, c.name);
  }
}

TEST(FieldTable, ZeroDescriptor) {
  const FieldInfo f = parse_field(std::string(32, '\0'), 7);
  EXPECT_EQ(f.name, std::string(11, ' '));
  EXPECT_EQ(f.type, std::string(1, '\0'));
  EXPECT_EQ(f.width, 0);
  EXPECT_EQ(f.decimals, 0);
  EXPECT_EQ(f.index_flag, std::string(1, '\0'));
  EXPECT_EQ(f.offset, 7);
}

// Read as signed bytes, 255 and 200 would come out as -1 and -56.
TEST(FieldTable, WidthsAndDecimalsAreUnsigned) {
  const FieldInfo f = parse_field(descriptor("X", 'N', 255, 200, 1), 1);
  EXPECT_EQ(f.width, 255);
  EXPECT_EQ(f.decimals, 200);
  EXPECT_EQ(f.index_flag, "\x01");
}

// Offsets count from 1, so 11 skips the ten letters. A record that ends early gives what is left
// of the field, or nothing.
TEST(FieldTable, FieldValue) {
  FieldInfo f;
  f.offset = 11;
  f.width = 8;
  EXPECT_EQ(field_value("ABCDEFGHIJ20240131X", f), "20240131");
  EXPECT_EQ(field_value("ABCDEFGHIJ2024", f), "2024");
  EXPECT_EQ(field_value("ABC", f), "");
  f.offset = -32768;
  EXPECT_THROW(
      {
        try {
          field_value("ABC", f);
        } catch (const ViewerError& e) {
          EXPECT_EQ(e.code(), ErrorCode::illegal_function_call);
          // Thrown again so that EXPECT_THROW sees the exception after its code was checked.
          throw;
        }
      },
      ViewerError);
}

TEST(FieldTable, RightAlign) {
  EXPECT_EQ(right_align(7, 5), "    7");
  EXPECT_EQ(right_align(255, 5), "  255");
  EXPECT_EQ(right_align(0, 7), "      0");
  EXPECT_EQ(right_align(4000, 6), "  4000");
}

}  // namespace
}  // namespace dbfpeek
