// Tables built from bytes in the test: a header, descriptors and records,
// each spelled out, so a fixture shows the case it covers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dbfpeek::testing {

struct FieldSpec {
  std::string name;  // up to 11 bytes, NUL-padded
  char type;
  uint8_t width;
  uint8_t decimals = 0;
  uint8_t indexed = 0;
};

struct TableSpec {
  uint8_t version = 0x03;
  uint8_t year = 95, month = 3, day = 5;
  std::optional<int32_t> record_count;  // unset: the number of records given
  int16_t header_length = -1;           // -1: 32 * fields + 33
  int16_t record_length = -1;           // -1: 1 + sum of widths
  uint8_t transaction = 0, encryption = 0, mdx = 0;
  uint8_t language_driver = 0;
  std::vector<FieldSpec> fields;
  std::vector<std::string> records;  // each: deletion flag followed by the values
};

inline void put16(std::string& s, size_t at, int v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline std::string build_table(const TableSpec& t) {
  std::string h(32, '\0');
  h[0] = static_cast<char>(t.version);
  h[1] = static_cast<char>(t.year);
  h[2] = static_cast<char>(t.month);
  h[3] = static_cast<char>(t.day);
  const uint32_t c =
      static_cast<uint32_t>(t.record_count.value_or(static_cast<int32_t>(t.records.size())));
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((c >> (8 * i)) & 0xFF);
  int width_sum = 1;
  for (const auto& f : t.fields) width_sum += f.width;
  put16(h, 8, t.header_length >= 0 ? t.header_length : static_cast<int>(32 * t.fields.size() + 33));
  put16(h, 10, t.record_length >= 0 ? t.record_length : width_sum);
  h[14] = static_cast<char>(t.transaction);
  h[15] = static_cast<char>(t.encryption);
  h[28] = static_cast<char>(t.mdx);
  h[29] = static_cast<char>(t.language_driver);
  std::string out = h;
  for (const auto& f : t.fields) {
    std::string d(32, '\0');
    d.replace(0, std::min<size_t>(11, f.name.size()), f.name.substr(0, 11));
    d[11] = f.type;
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    d[31] = static_cast<char>(f.indexed);
    out += d;
  }
  out += '\r';
  if (t.header_length >= 0) out.resize(static_cast<size_t>(t.header_length), '\0');
  for (const auto& r : t.records) out += r;
  return out;
}

// `count` fields of width 1 named F1, F2, ...; one record of x.
inline TableSpec narrow_fields(int count) {
  TableSpec t;
  for (int i = 1; i <= count; ++i) t.fields.push_back({"F" + std::to_string(i), 'C', 1});
  t.records = {" " + std::string(static_cast<size_t>(count), 'x')};
  return t;
}

// A small sales table in the layout of the example table: three records, the
// third deleted.
inline std::string sales_record(const std::string& name, const std::string& amount, char paid,
                                char flag = ' ') {
  std::string n = name;
  n.resize(30, ' ');
  return std::string(1, flag) + n + amount + std::string(1, paid);
}

inline TableSpec sales() {
  TableSpec t;
  t.fields = {{"NAME", 'C', 30}, {"AMOUNT", 'N', 6, 2}, {"PAID", 'L', 1}};
  t.records = {sales_record("John Smith", " 12.50", 'T'), sales_record("Mary Major", "230.00", 'F'),
               sales_record("Rob Brown", "  7.25", 'T', '*')};
  return t;
}

// Its structure report, line by line, trailing blanks as printed.
inline const std::vector<std::string> sales_report = {
    "SALES.DBF                              DBF Version  3 ",
    "",
    "Total Records....  3                   Memo Flag........  Off",
    "Record Size......  38                  Production MDX...  Off",
    "Fields/Record ...  3                   Encryption.......  Off",
    "Last Update......  3/5/95              IsMarked.........  Off",
    "",
    "Field  Field Name  Type       Width    Dec    Index",
    "    1  NAME        Character     30               N",
    "    2  AMOUNT      Numeric        6      2        N",
    "    3  PAID        Logical        1               N",
    "                  ** Total **    38",
    "",
    "List records (Y/N)? ",
};

}  // namespace dbfpeek::testing
