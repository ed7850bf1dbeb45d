// The header and field-descriptor readers on an arbitrary file image, read
// through the real file channel. The target does not work the values out a
// second way; it checks what the result must have: the header is accepted
// exactly when its type and its three numbers are in range; what was read,
// written back by the tests' table writer, has the bytes the image has where
// the layout puts each value and reads back the same; the field count is the
// nearest to what the header length holds; each field starts where the one
// before ends, and its value is its bytes of the record body.
//
// Input: the file image.
#include <cstdio>
#include <string>

#include "services/files/file_channel.h"
#include "services/files/texts.h"
#include "services/files/viewer_error.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/scripted_file_system.h"
#include "viewer/dbf_header.h"
#include "viewer/field_table.h"

namespace dbfpeek::fuzz {
namespace {

struct Read {
  DbfHeader header;
  FieldTable fields;
};

// The image's header and field table through the file channel, or the code
// the reader raised.
bool read_table(const std::string& image, Read& out, int& code) {
  testing::ScriptedFileSystem fs(testing::ScriptedFileSystem::Backing::memory);
  fs.tree.add_file("/T.DBF", image);
  FileChannel channel(fs);
  try {
    out.header = read_header(channel, "T.DBF");
  } catch (const ViewerError& e) {
    code = e.code();
    return false;
  }
  out.fields = read_field_table(channel, out.header.field_count);
  return true;
}

uint8_t flag(const Text& shown) {
  FUZZ_CHECK(shown == texts::flag_on || shown == texts::flag_off);
  return shown == texts::flag_on ? 1 : 0;
}

// What was read, written again as a table by the table writer.
std::string written_back(const Read& read) {
  const DbfHeader& h = read.header;
  testing::TableSpec t;
  int month = -1, day = -1, year = -1;
  char end = 0;
  FUZZ_CHECK(std::sscanf(h.last_update.c_str(), "%d/%d/%d%c", &month, &day, &year, &end) == 3);
  FUZZ_CHECK(month >= 0 && month <= 255 && day >= 0 && day <= 255 && year >= 0 && year <= 255);
  t.version = static_cast<uint8_t>(h.version | (flag(h.memo) << 7));
  t.year = static_cast<uint8_t>(year);
  t.month = static_cast<uint8_t>(month);
  t.day = static_cast<uint8_t>(day);
  t.record_count = h.stored_record_count;
  t.record_length = h.record_length;
  t.transaction = flag(h.marked);
  t.encryption = flag(h.encryption);
  t.mdx = flag(h.production_mdx);
  t.language_driver = h.language_driver;
  for (const FieldInfo& f : read.fields) {
    FUZZ_CHECK(f.name.size() == 11 && f.type.size() == 1 && f.index_flag.size() == 1);
    FUZZ_CHECK(f.width >= 0 && f.width <= 255 && f.decimals >= 0 && f.decimals <= 255);
    t.fields.push_back({f.name, f.type[0], static_cast<uint8_t>(f.width),
                        static_cast<uint8_t>(f.decimals), static_cast<uint8_t>(f.index_flag[0])});
  }
  // Every descriptor is written; the header length then says what was read.
  std::string image = testing::build_table(t);
  testing::put16(image, 8, h.header_length);
  return image;
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek;
  using namespace dbfpeek::fuzz;
  const std::string image(reinterpret_cast<const char*>(data), size);
  // The channel reads zeros past the end of the file.
  std::string padded = image;
  auto at = [&](size_t i) {
    if (padded.size() <= i) padded.resize(i + 1, '\0');
    return static_cast<uint8_t>(padded[i]);
  };
  auto le16 = [&](size_t i) { return static_cast<int16_t>(at(i) | at(i + 1) << 8); };
  const int32_t count =
      static_cast<int32_t>(at(4) | at(5) << 8 | at(6) << 16 | static_cast<uint32_t>(at(7)) << 24);

  Read read;
  int code = 0;
  const bool accepted = read_table(image, read, code);
  const bool in_range = (at(0) & 7) == 3 && le16(10) >= 2 && le16(10) <= 4000 && le16(8) >= 63 &&
                        le16(8) <= 8193 && count <= 100000000;
  FUZZ_CHECK(accepted == in_range);
  if (!accepted) {
    FUZZ_CHECK(code == ErrorCode::not_a_valid_dbf_file);
    return 0;
  }
  const DbfHeader& h = read.header;
  FUZZ_CHECK(h.record_count == static_cast<float>(h.stored_record_count));

  // Written back, the image holds the same bytes where the values stand
  // (for a flag, whether its byte is set) and reads back the same.
  const std::string back = written_back(read);
  auto back_at = [&](size_t i) { return static_cast<uint8_t>(back[i]); };
  for (const size_t i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 29}) FUZZ_CHECK(back_at(i) == at(i));
  for (const size_t i : {14, 15, 28}) FUZZ_CHECK((back_at(i) != 0) == (at(i) != 0));
  FUZZ_CHECK((back_at(0) & 7) == (at(0) & 7));
  FUZZ_CHECK(((back_at(0) & 0x80) != 0) == ((at(0) & 0xC0) != 0));
  for (size_t n = 0; n < read.fields.size(); ++n) {
    const size_t d = 32 + 32 * n;
    for (const size_t i : {11, 16, 17, 31}) FUZZ_CHECK(back_at(d + i) == at(d + i));
    // The name's bytes up to its first NUL; blanks after it.
    size_t i = 0;
    for (; i < 11 && at(d + i) != 0; ++i) FUZZ_CHECK(back_at(d + i) == at(d + i));
    for (; i < 11; ++i) FUZZ_CHECK(back[d + i] == ' ');
  }
  Read again;
  FUZZ_CHECK(read_table(back, again, code) && written_back(again) == back);

  // The field count: the descriptors of 32 bytes after the 32 of the header
  // and the terminator that come nearest to the header length, a tie going
  // to the even count.
  const int over = h.header_length - (32 * h.field_count + 33);
  FUZZ_CHECK(over >= -16 && over <= 16);
  if (over == 16 || over == -16) FUZZ_CHECK(h.field_count % 2 == 0);
  FUZZ_CHECK(read.fields.size() == static_cast<size_t>(h.field_count));

  // Each field starts where the one before ends (in the offset's 16 bits);
  // its value is its bytes of the body where they stand, and only an offset
  // that wrapped below 1 has none.
  const std::string body = image.substr(0, std::min<size_t>(image.size(), 300));
  int16_t offset = 1;
  for (const FieldInfo& f : read.fields) {
    FUZZ_CHECK(f.offset == offset);
    offset = static_cast<int16_t>(offset + f.width);
    try {
      const std::string_view value = field_value(body, f);
      FUZZ_CHECK(f.offset >= 1 && value.size() <= static_cast<size_t>(f.width));
      const auto start = static_cast<size_t>(f.offset - 1);
      FUZZ_CHECK(start < body.size() ? body.compare(start, value.size(), value) == 0 &&
                                           (value.size() == static_cast<size_t>(f.width) ||
                                            start + value.size() == body.size())
                                     : value.empty());
    } catch (const ViewerError& e) {
      FUZZ_CHECK(e.code() == ErrorCode::illegal_function_call && f.offset < 1);
    }
  }
  return 0;
}
