// The floor of a scripted run: what browsing every record of a table to
// standard output costs at the least with the viewer's own access pattern.
// Per record it makes the same two positioned reads (the deletion flag, then
// the record body) and builds the same bytes as the stream route, and it
// writes them out in blocks of 64 KB. It knows only what the benchmark's
// tables need: values without control bytes that fit their line, at most 21
// fields, whole record numbers below 10,000,000.
//
//     floor TABLE PREFIX [RECORDS]
//
// PREFIX holds the bytes written before the first record (the structure
// report up to its question), taken from the viewer itself. RECORDS stops
// after that many records, as the viewer does when its keys run out at the
// question (the profile compares the two over the same records).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t block = 64 * 1024;
constexpr int width = 80;

char out[block * 2];
size_t used = 0;
int column = 1;  // the stream column

void drain() {
  size_t at = 0;
  while (used - at >= block) {
    if (write(1, out + at, block) != static_cast<ssize_t>(block)) std::exit(1);
    at += block;
  }
  std::memmove(out, out + at, used - at);
  used -= at;
}

void put(const char* bytes, size_t n) {
  std::memcpy(out + used, bytes, n);
  used += n;
  column += static_cast<int>(n);
  if (used >= block) drain();
}

void line_end() {
  put("\r\n", 2);
  column = 1;
}

void blanks(int n) {
  static const char spaces[] =
      "                                                                    ";
  while (n > 0) {
    const int k = n < 64 ? n : 64;
    put(spaces, static_cast<size_t>(k));
    n -= k;
  }
}

enum End { stay, next_zone, new_line };

void item(const char* text, size_t n, End end) {
  if (n > 0 && static_cast<int>(n) > width - column + 1 && column != 1) line_end();
  put(text, n);
  if (end == new_line) {
    line_end();
  } else if (end == next_zone) {
    const int b = 14 - (column - 1) % 14;
    if (column + b + 13 <= width) {
      blanks(b);
    } else {
      line_end();
    }
  }
}

void tab_to(int target) {
  if (column > target) {
    line_end();
    blanks(target - 1);
  } else {
    blanks(target - column);
  }
}

// A whole number below 10,000,000 as the screens print it: sign blank,
// digits, blank.
size_t number_text(char* to, uint32_t n) {
  char digits[10];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  size_t i = 0;
  to[i++] = ' ';
  while (k > 0) to[i++] = digits[--k];
  to[i++] = ' ';
  return i;
}

struct Field {
  char name[11];
  char type;
  int width;
  int offset;  // 0-based in the body
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: floor TABLE PREFIX [RECORDS]\n", stderr);
    return 2;
  }
  const int prefix = open(argv[2], O_RDONLY);
  ssize_t got = 0;
  while ((got = read(prefix, out + used, block - used)) > 0) used += static_cast<size_t>(got);
  close(prefix);
  for (size_t i = 0; i < used; ++i) column = out[i] == '\n' ? 1 : column + 1;

  const int fd = open(argv[1], O_RDONLY);
  unsigned char h[32];
  if (fd < 0 || pread(fd, h, 32, 0) != 32) return 1;
  const uint32_t count = h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24;
  const int header_length = h[8] | h[9] << 8;
  const int record_length = h[10] | h[11] << 8;
  const int field_count = (header_length - 33) / 32;
  if (field_count < 1 || field_count > 21 || count >= 10000000) return 1;
  Field fields[21];
  unsigned char d[32 * 21];
  if (pread(fd, d, 32 * static_cast<size_t>(field_count), 32) != 32 * field_count) return 1;
  int offset = 0;
  for (int i = 0; i < field_count; ++i) {
    const unsigned char* p = d + 32 * i;
    Field& f = fields[i];
    for (int k = 0; k < 11; ++k) f.name[k] = p[k];
    bool nul = false;
    for (int k = 0; k < 11; ++k) {
      nul = nul || f.name[k] == 0;
      if (nul) f.name[k] = ' ';
    }
    f.type = static_cast<char>(p[11]);
    f.width = p[16];
    f.offset = offset;
    offset += f.width;
  }

  char total[16];
  const size_t total_length = number_text(total, count);
  char* body = static_cast<char*>(std::malloc(static_cast<size_t>(record_length)));
  const uint32_t shown =
      argc == 4 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : count;
  for (uint32_t n = 1; n <= count && n <= shown; ++n) {
    const off_t at = header_length + static_cast<off_t>(n - 1) * record_length;
    char flag = 0;
    const ssize_t flag_length = pread(fd, &flag, 1, at);
    const ssize_t k = pread(fd, body, static_cast<size_t>(record_length), at + 1);
    const int body_length = k > 0 ? static_cast<int>(k) : 0;

    item("Record Number", 13, next_zone);
    char number[16];
    item(number, number_text(number, n), stay);
    item(&flag, flag_length > 0 ? 1 : 0, stay);
    tab_to(40);
    item("Total ", 6, stay);
    item(total, total_length, new_line);
    for (int i = 0; i < field_count; ++i) {
      const Field& f = fields[i];
      item(f.name, 11, stay);
      const int from = f.offset < body_length ? f.offset : body_length;
      const int to = f.offset + f.width < body_length ? f.offset + f.width : body_length;
      const char* v = body + from;
      const int length = to - from;
      char shown[64];
      size_t shown_length = 0;
      switch (f.type) {
        case 'C':
          item(v, static_cast<size_t>(length < 60 ? length : 60), new_line);
          continue;
        case 'N':
        case 'F':
          item(v, static_cast<size_t>(length), new_line);
          continue;
        case 'D': {
          auto part = [&](int start, int n) {
            for (int c = start - 1; c < start - 1 + n && c < length; ++c)
              shown[shown_length++] = v[c];
          };
          part(5, 2);
          shown[shown_length++] = '/';
          part(7, 2);
          shown[shown_length++] = '/';
          part(3, 2);
          break;
        }
        case 'L':
          shown[shown_length++] = '.';
          if (length > 0) shown[shown_length++] = v[0];
          shown[shown_length++] = '.';
          break;
        case 'M':
          std::memcpy(shown, length > 0 && v[0] == ' ' ? "memo" : "MEMO", 4);
          shown_length = 4;
          break;
        default:
          break;
      }
      item(shown, shown_length, new_line);
    }
    item("", 0, new_line);
    if (n >= count) {
      item("END OF FILE -- Press any key to exit", 36, new_line);
    } else {
      item("Continue (Y(es)/N(o)/G(o) To Record Num)? ", 42, stay);
    }
  }
  if (used > 0 && write(1, out, used) != static_cast<ssize_t>(used)) return 1;
  close(fd);
  return 0;
}
