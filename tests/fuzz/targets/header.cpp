// The header and field-descriptor readers on an arbitrary file image, read
// through the real file channel: the header's tests and derived values are
// checked against the layout's rules written out here once more, and every
// descriptor against its bytes.
//
// Input: the file image.
#include <cmath>
#include <cstdlib>
#include <string>

#include "services/files/file_channel.h"
#include "services/files/viewer_error.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/harness/scripted_file_system.h"
#include "viewer/dbf_header.h"
#include "viewer/field_table.h"

namespace dbfpeek::fuzz {
namespace {

int le(const std::string& b, int at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return width == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
}

std::string on_off(char byte) {
  return byte != 0 ? "On" : "Off";
}

// The expected header of a 32-byte block, or false when it fails a test.
bool expected_header(const std::string& b, DbfHeader& h) {
  if ((static_cast<uint8_t>(b[0]) & 7) != 3) return false;
  const int record_length = le(b, 10, 2);
  const int header_length = le(b, 8, 2);
  const int count = le(b, 4, 4);
  if (record_length < 2 || record_length > 4000) return false;
  if (header_length < 63 || header_length > 8193) return false;
  if (count > 100000000) return false;
  h.version = 3;
  h.record_length = static_cast<int16_t>(record_length);
  h.header_length = static_cast<int16_t>(header_length);
  h.stored_record_count = count;
  h.record_count = static_cast<float>(count);
  // (length - 33) / 32 to nearest, halves to even: the remainder tells.
  const int whole = (header_length - 33) / 32;
  const int rest = (header_length - 33) % 32;
  h.field_count =
      static_cast<int16_t>(rest > 16 || (rest == 16 && whole % 2 == 1) ? whole + 1 : whole);
  auto number = [&](int at) { return std::to_string(static_cast<uint8_t>(b[at])); };
  h.last_update = number(2) + "/" + number(3) + "/" + number(1);
  h.memo = (static_cast<uint8_t>(b[0]) & 0xC0) != 0 ? "On" : "Off";
  h.production_mdx = on_off(b[28]);
  h.encryption = on_off(b[15]);
  h.marked = on_off(b[14]);
  return true;
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek;
  using namespace dbfpeek::fuzz;
  const std::string image(reinterpret_cast<const char*>(data), size);
  testing::ScriptedFileSystem fs(testing::ScriptedFileSystem::Backing::memory);
  fs.tree.add_file("/T.DBF", image);
  FileChannel channel(fs);

  std::string block = image.substr(0, 32);
  block.resize(32, '\0');
  DbfHeader want;
  const bool valid = expected_header(block, want);
  DbfHeader got;
  try {
    got = read_header(channel, "T.DBF");
    FUZZ_CHECK(valid);
  } catch (const ViewerError& e) {
    FUZZ_CHECK(!valid && e.code() == ErrorCode::not_a_valid_dbf_file);
    return 0;
  }
  FUZZ_CHECK(got.version == want.version && got.record_length == want.record_length &&
             got.header_length == want.header_length && got.field_count == want.field_count &&
             got.stored_record_count == want.stored_record_count &&
             got.record_count == want.record_count && got.last_update == want.last_update &&
             got.memo == want.memo && got.production_mdx == want.production_mdx &&
             got.encryption == want.encryption && got.marked == want.marked);

  const FieldTable fields = read_field_table(channel, got.field_count);
  FUZZ_CHECK(fields.size() == static_cast<size_t>(got.field_count));
  int offset = 1;
  const std::string body = image.substr(0, std::min<size_t>(image.size(), 300));
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string d = image.size() > 32 + 32 * i ? image.substr(32 + 32 * i, 32) : "";
    d.resize(32, '\0');
    const FieldInfo& f = fields[i];
    std::string name = d.substr(0, 11);
    const size_t nul = name.find('\0');
    if (nul != std::string::npos) name.replace(nul, std::string::npos, 11 - nul, ' ');
    FUZZ_CHECK(f.name == name);
    FUZZ_CHECK(f.type == d.substr(11, 1));
    FUZZ_CHECK(f.width == static_cast<uint8_t>(d[16]));
    FUZZ_CHECK(f.decimals == static_cast<uint8_t>(d[17]));
    FUZZ_CHECK(f.index_flag == d.substr(31, 1));
    FUZZ_CHECK(f.offset == static_cast<int16_t>(offset));
    offset = static_cast<int16_t>(offset + f.width);
    // A field's value is its bytes of the body, or shorter at its end.
    try {
      const Text value(field_value(body, f));
      FUZZ_CHECK(value.size() <= static_cast<size_t>(f.width));
      FUZZ_CHECK(f.offset >= 1);
    } catch (const ViewerError& e) {
      FUZZ_CHECK(e.code() == 5 && f.offset < 1);
    }
  }
  return 0;
}
