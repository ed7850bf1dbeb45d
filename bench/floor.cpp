// The floor of a scripted run: what browsing a table to standard output costs
// at the least with the viewer's own reads and writes. It makes the same
// system calls as dbfpeek and writes the same bytes, and does no more work
// than copying them:
//
// - per record the same two positioned reads (the deletion flag, then the
//   record body), and the output in blocks of 64 KB;
// - the keys read as the viewer reads them: a regular file in positioned
//   blocks of 16 KB, anything else (a pipe) one byte per key, with the
//   bytes waiting asked for (FIONREAD) when none are known, and the output
//   written out before a read that may wait;
// - one key per question: the list question, every pause of a record of
//   more than 21 fields, the continue question and the end of the file; the
//   run stops where the keys do (the viewer stops there too), or at a key
//   other than Y at a question.
//
// Each field line is copied from a line made once (the name, the value's
// bytes from the body, the line end); the record number counts on as digits.
// It knows only what the benchmark's tables need: values that hold no byte
// with a rule of its own and fit their line, types C, N, F, D and L, whole
// record counts below 10,000,000.
//
//     floor TABLE PREFIX [PAUSES]
//
// PREFIX holds the bytes written before the first record (the structure
// report up to its question), taken from the viewer itself; PAUSES is the
// number of the report's own pauses, whose keys are taken first.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t block = 64 * 1024;
constexpr int width = 80;
constexpr int zone = 14;
constexpr int lines_before_pause = 21;

// The output: written in whole blocks, the rest at the end.
char out[block * 2];
char* end = out;

inline void put(const char* bytes, size_t n) {
  std::memcpy(end, bytes, n);
  end += n;
}

inline void drain() {
  if (static_cast<size_t>(end - out) < block) return;
  char* at = out;
  while (static_cast<size_t>(end - at) >= block) {
    if (write(1, at, block) != static_cast<ssize_t>(block)) std::exit(1);
    at += block;
  }
  std::memmove(out, at, static_cast<size_t>(end - at));
  end = out + (end - at);
}

void write_rest() {
  const size_t n = static_cast<size_t>(end - out);
  if (n > 0 && write(1, out, n) != static_cast<ssize_t>(n)) std::exit(1);
  end = out;
}

// The keys, read as the viewer reads them.
struct Keys {
  bool file = false;
  off_t offset = 0;
  unsigned char held[16 * 1024];
  ssize_t from = 0, to = 0;
  int waiting = 0;

  Keys() {
    struct stat st;
    file = fstat(0, &st) == 0 && S_ISREG(st.st_mode);
    if (file) offset = lseek(0, 0, SEEK_CUR);
  }

  // The next key; -1 at the end.
  int take() {
    if (file) {
      if (from == to) {
        to = pread(0, held, sizeof held, offset);
        from = 0;
        if (to <= 0) return -1;
      }
      ++offset;
      return held[from++];
    }
    if (waiting == 0 && (ioctl(0, FIONREAD, &waiting) != 0 || waiting == 0)) {
      waiting = 0;
      write_rest();  // the question goes out before a read that may wait
    }
    unsigned char key = 0;
    if (read(0, &key, 1) != 1) return -1;
    if (waiting > 0) --waiting;
    return key;
  }

  ~Keys() {
    if (file) lseek(0, offset, SEEK_SET);
  }
};

void digits_of(uint32_t n, char* to, int& length) {
  char d[10];
  int k = 0;
  do {
    d[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  length = k;
  for (int i = 0; i < k; ++i) to[i] = d[k - 1 - i];
}

// A field line: the name, then the value's pieces from the body, then the
// line end. `line` holds the name and room for the value; `pieces` say which
// bytes of the body go where.
struct Piece {
  int from;  // 0-based in the body
  int length;
  int at;  // 0-based in the line
};

struct FieldLine {
  char line[128];
  int length;
  Piece pieces[3];
  int piece_count;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: floor TABLE PREFIX [PAUSES]\n", stderr);
    return 2;
  }
  const int prefix = open(argv[2], O_RDONLY);
  ssize_t got = 0;
  while ((got = read(prefix, end, block - static_cast<size_t>(end - out))) > 0) end += got;
  close(prefix);
  // The column after the prefix (its last line's length + 1).
  int column = 1;
  for (const char* p = out; p < end; ++p) column = *p == '\n' ? 1 : column + 1;

  const int fd = open(argv[1], O_RDONLY);
  unsigned char h[32];
  if (fd < 0 || pread(fd, h, 32, 0) != 32) return 1;
  const uint32_t count = h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24;
  const int header_length = h[8] | h[9] << 8;
  const int record_length = h[10] | h[11] << 8;
  const int field_count = (header_length - 33) / 32;
  if (field_count < 1 || count >= 10000000) return 1;
  std::vector<unsigned char> d(32 * static_cast<size_t>(field_count));
  if (pread(fd, d.data(), d.size(), 32) != static_cast<ssize_t>(d.size())) return 1;
  std::vector<FieldLine> lines(static_cast<size_t>(field_count));
  int offset = 0;
  for (int i = 0; i < field_count; ++i) {
    const unsigned char* p = d.data() + 32 * i;
    FieldLine& f = lines[static_cast<size_t>(i)];
    bool nul = false;
    for (int k = 0; k < 11; ++k) {
      nul = nul || p[k] == 0;
      f.line[k] = nul ? ' ' : static_cast<char>(p[k]);
    }
    const int w = p[16];
    int at = 11;
    f.piece_count = 0;
    auto piece = [&](int from, int n) {
      f.pieces[f.piece_count++] = Piece{offset + from, n, at};
      at += n;
    };
    switch (p[11]) {
      case 'C':
        piece(0, w < 60 ? w : 60);
        break;
      case 'N':
      case 'F':
        piece(0, w);
        break;
      case 'D':  // mm/dd/yy from yyyymmdd
        piece(4, 2);
        f.line[at++] = '/';
        piece(6, 2);
        f.line[at++] = '/';
        piece(2, 2);
        break;
      case 'L':
        f.line[at++] = '.';
        piece(0, 1);
        f.line[at++] = '.';
        break;
      default:
        return 1;
    }
    f.line[at++] = '\r';
    f.line[at++] = '\n';
    f.length = at;
    offset += w;
  }

  // The heading's fixed parts: "Total " and the count, and the blanks.
  char total[32] = "Total  ";
  int total_digits = 0;
  digits_of(count, total + 7, total_digits);
  const int total_length = 7 + total_digits + 3;
  std::memcpy(total + 7 + total_digits, " \r\n", 3);
  static const char blanks[] =
      "                                                                                ";
  char number[12] = " 0";  // the record number's digits, counted on
  int number_length = 2;

  Keys keys;
  for (int pause = argc == 4 ? std::atoi(argv[3]) : 0; pause > 0; --pause) {
    if (keys.take() < 0) {
      write_rest();
      return 0;
    }
  }
  std::vector<char> body(static_cast<size_t>(record_length));
  if (keys.take() != 'Y') {
    write_rest();
    return 0;
  }
  auto heading = [&](char flag, ssize_t flag_length) {
    // "Record Number" and on to the next zone, as from `column`.
    if (13 > width - column + 1 && column != 1) {
      put("\r\n", 2);
      column = 1;
    }
    put("Record Number", 13);
    column += 13;
    const int b = zone - (column - 1) % zone;
    if (column + b + zone - 1 <= width) {
      put(blanks, static_cast<size_t>(b));
      column += b;
    } else {
      put("\r\n", 2);
      column = 1;
    }
    put(number, static_cast<size_t>(number_length));
    put(" ", 1);
    column += number_length + 1;
    if (flag_length > 0) {
      put(&flag, 1);
      ++column;
    }
    if (column > 40) {
      put("\r\n", 2);
      column = 1;
    }
    put(blanks, static_cast<size_t>(40 - column));
    put(total, static_cast<size_t>(total_length));
    column = 1;
  };
  for (uint32_t n = 1; n <= count; ++n) {
    // The record number counts on.
    int i = number_length - 1;
    while (number[i] == '9') number[i--] = '0';
    if (number[i] == ' ') {
      std::memmove(number + 2, number + 1, static_cast<size_t>(number_length - 1));
      number[1] = '1';
      ++number_length;
    } else {
      ++number[i];
    }
    const off_t at = header_length + static_cast<off_t>(n - 1) * record_length;
    char flag = 0;
    const ssize_t flag_length = pread(fd, &flag, 1, at);
    const ssize_t k = pread(fd, body.data(), static_cast<size_t>(record_length), at + 1);
    if (k < record_length - 1) return 1;
    heading(flag, flag_length);
    int counter = 1;
    for (const FieldLine& f : lines) {
      char* line = end;
      put(f.line, static_cast<size_t>(f.length));
      for (int p = 0; p < f.piece_count; ++p) {
        const Piece& piece = f.pieces[p];
        std::memcpy(line + piece.at, body.data() + piece.from, static_cast<size_t>(piece.length));
      }
      if (++counter > lines_before_pause) {
        put("\r\nPress any key to continue....", 31);
        column = 30;
        drain();
        if (keys.take() < 0) {
          write_rest();
          return 0;
        }
        heading(flag, flag_length);
        counter = 1;
      }
    }
    if (n >= count) {
      put("\r\nEND OF FILE -- Press any key to exit\r\n", 40);
      drain();
      keys.take();
      break;
    }
    put("\r\nContinue (Y(es)/N(o)/G(o) To Record Num)? ", 44);
    column = 43;
    drain();
    if (keys.take() != 'Y') break;
  }
  write_rest();
  close(fd);
  return 0;
}
