// The stream writer against a plain model of the stream route, written here
// item by item from its rules: the fit test by the stream column, the print
// zones, tab_to, the bytes with a rule of their own and the CR LF line end.
// Compared over every start column near a zone's edge and the right edge, and
// over output long enough to cross many 64 KiB output blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/output_stream.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "tests/harness/record_lines.h"

namespace dbfpeek {
namespace {

// The stream route's bytes, one rule at a time.
class StreamModel {
 public:
  explicit StreamModel(int width) : width_(width) {}

  void line_end() {
    out_ += "\r\n";
    column_ = 1;
  }
  void byte(char c) {
    switch (c) {
      case '\0':
        return;
      case '\n':
      case '\r':
        line_end();
        return;
      case '\v':
      case '\f':
        out_ += c;
        column_ = 1;
        return;
      case '\t':
        out_ += c;
        do {
          ++column_;
        } while ((column_ - 1) % 8 != 0);
        return;
      default:
        out_ += c;
        ++column_;
    }
  }
  void print(const std::string& text, PrintEnd end) {
    const int n = static_cast<int>(text.size());
    if (n > 0 && n > width_ - column_ + 1 && column_ != 1) line_end();
    for (const char c : text) byte(c);
    if (end == PrintEnd::new_line) line_end();
    if (end == PrintEnd::next_zone) {
      const int blanks = 14 - (column_ - 1) % 14;
      if (column_ + blanks + 13 <= width_) {
        out_.append(static_cast<std::size_t>(blanks), ' ');
        column_ += blanks;
      } else {
        line_end();
      }
    }
  }
  void tab_to(int column) {
    int target = column < 1 ? 1 : column;
    if (target > width_) target = (target - 1) % width_ + 1;
    if (column_ > target) line_end();
    out_.append(static_cast<std::size_t>(target - column_), ' ');
    column_ = target;
  }
  const std::string& bytes() const { return out_; }
  int column() const { return column_; }

 private:
  int width_;
  int column_ = 1;
  std::string out_;
};

// What `calls` writes through a stream-route console `width` columns wide.
std::string written(int width, const std::function<void(Console&)>& calls) {
  FILE* file = std::tmpfile();
  {
    platform::OutputStream stream(fileno(file));
    Screen screen(width, 25);
    Console console(screen, &stream);
    calls(console);
    console.flush();
  }
  std::string bytes;
  char buffer[65536];
  off_t at = 0;
  for (ssize_t n; (n = pread(fileno(file), buffer, sizeof buffer, at)) > 0; at += n) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  std::fclose(file);
  return bytes;
}

// The start columns worth comparing on a line of `width`: each side of every
// zone edge, the last zone that fits, and the right edge and past it.
std::vector<int> edge_columns(int width) {
  std::vector<int> columns;
  for (int c = 1; c <= width + 3; ++c) {
    const bool near_zone = (c - 1) % 14 <= 1 || (c - 1) % 14 == 13;
    const bool near_right = c >= width - 15;
    if (near_zone || near_right) columns.push_back(c);
  }
  return columns;
}

constexpr PrintEnd all_ends[] = {PrintEnd::stay, PrintEnd::next_zone, PrintEnd::new_line};

// One item or one tab from each start column, in every length about the
// room left, with every end: the writer's bytes and column are the model's.
TEST(StreamWriter, EachItemFromColumnsNearTheEdgesIsTheModels) {
  for (const int width : {80, 43, 29, 20, 14, 1}) {
    for (const int column : edge_columns(width)) {
      const std::string before(static_cast<std::size_t>(column - 1), 'q');
      const int room = width - column + 1;
      std::vector<int> lengths = {0, 1, room - 1, room, room + 1, width, width + 1};
      for (const int length : lengths) {
        if (length < 0) continue;
        const std::string text(static_cast<std::size_t>(length), 'x');
        for (const PrintEnd end : all_ends) {
          for (const TextBytes bytes : {TextBytes::plain, TextBytes::unchecked}) {
            StreamModel model(width);
            model.print(before, PrintEnd::stay);
            model.print(text, end);
            model.print("z", PrintEnd::stay);
            const std::string got = written(width, [&](Console& c) {
              c.print_text(before, PrintEnd::stay, TextBytes::plain);
              c.print_text(text, end, bytes);
              c.print_text("z", PrintEnd::stay, TextBytes::plain);
            });
            EXPECT_EQ(got, model.bytes()) << "width " << width << " column " << column << " length "
                                          << length << " end " << static_cast<int>(end);
          }
        }
      }
      for (const int target : {0, 1, column - 1, column, column + 1, width, width + 1, 40}) {
        StreamModel model(width);
        model.print(before, PrintEnd::stay);
        model.tab_to(target);
        model.print("z", PrintEnd::stay);
        const std::string got = written(width, [&](Console& c) {
          c.print_text(before, PrintEnd::stay);
          c.tab_to(target);
          c.print_text("z", PrintEnd::stay);
        });
        EXPECT_EQ(got, model.bytes())
            << "width " << width << " column " << column << " tab_to " << target;
      }
    }
  }
}

// A seeded run of every kind of call, template lines among them, whose
// output crosses many 64 KiB blocks: every call's bytes are the model's, at
// each block's edge too.
TEST(StreamWriter, LongRunAcrossOutputBlocksIsTheModels) {
  // The long text holds a tab, which the plain body of some runs replaces.
  const std::string body = "19950305T  12.50John Smith    \t" + std::string(40, 'b');
  std::string plain_body = body;
  plain_body[30] = 'S';
  const Text total = " 25 ";
  LineTemplate heading;
  testing::add_heading_line(heading, total);
  // A date, a logical, a number and a long text; each line a name and its
  // value, as a record's field lines.
  LineTemplate fields;
  const std::vector<std::pair<std::string, std::string>> field_texts = {
      {"ORDERED    ", "03/05/95"},
      {"PAID       ", ".T."},
      {"AMOUNT     ", "  12.50"},
      {"NAME       ", "John Smith    \t" + std::string(40, 'b')}};
  testing::add_date_line(fields, field_texts[0].first, 0);
  testing::add_logical_line(fields, field_texts[1].first, 8);
  testing::add_bytes_line(fields, field_texts[2].first, 9, 7);
  testing::add_bytes_line(fields, field_texts[3].first, 16, body.size() - 16);

  for (const int width : {80, 40}) {
    std::mt19937 random(20240229u + static_cast<unsigned>(width));
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<std::function<void(Console&)>> calls;
    StreamModel model(width);
    std::deque<std::string> texts;  // kept for the calls, which run later
    while (model.bytes().size() < 5 * platform::OutputStream::block_size) {
      switch (pick(7)) {
        case 0:
        case 1: {
          std::string text(static_cast<std::size_t>(pick(width + 4)), 'a');
          for (char& c : text) c = static_cast<char>('a' + pick(26));
          const bool rule_byte = pick(6) == 0 && !text.empty();
          if (rule_byte)
            text[static_cast<std::size_t>(pick(static_cast<int>(text.size())))] =
                "\t\n\r\0\v\f"[pick(6)];
          const PrintEnd end = all_ends[pick(3)];
          model.print(text, end);
          texts.push_back(text);
          const std::string& kept = texts.back();
          const TextBytes bytes = rule_byte ? TextBytes::unchecked : TextBytes::plain;
          calls.push_back([&kept, end, bytes](Console& c) { c.print_text(kept, end, bytes); });
          break;
        }
        case 2: {
          const int target = pick(width + 10) - 2;
          model.tab_to(target);
          calls.push_back([target](Console& c) { c.tab_to(target); });
          break;
        }
        case 3:
          model.line_end();
          calls.push_back([](Console& c) { c.end_line(); });
          break;
        case 4: {
          // A record's heading: a number and a flag in its holes.
          const int n = pick(30000) + 1;
          texts.push_back(" " + std::to_string(n) + " ");
          const std::string& number = texts.back();
          const std::string_view flag = n % 5 == 0 ? "*" : " ";
          model.print("Record Number", PrintEnd::next_zone);
          model.print(number, PrintEnd::stay);
          model.print(std::string(flag), PrintEnd::stay);
          model.tab_to(40);
          model.print("Total ", PrintEnd::stay);
          model.print(total, PrintEnd::new_line);
          calls.push_back([&heading, &number, flag](Console& c) {
            const std::string_view changing[] = {number, flag};
            c.print_lines(heading, 0, 1,
                          LineSources{{}, TextBytes::plain, changing, TextBytes::plain});
          });
          break;
        }
        default: {
          const int first = pick(4);
          const int count = pick(4 - first) + 1;
          // The body holds a byte with a rule of its own from some runs on.
          const bool plain = pick(3) != 0;
          for (int i = first; i < first + count; ++i) {
            std::string value = field_texts[static_cast<std::size_t>(i)].second;
            if (plain && i == 3) value[14] = 'S';
            model.print(field_texts[static_cast<std::size_t>(i)].first, PrintEnd::stay);
            model.print(value, PrintEnd::new_line);
          }
          calls.push_back([&, first, count, plain](Console& c) {
            c.print_lines(fields, static_cast<std::size_t>(first), static_cast<std::size_t>(count),
                          LineSources{plain ? std::string_view(plain_body) : std::string_view(body),
                                      plain ? TextBytes::plain : TextBytes::unchecked,
                                      {},
                                      TextBytes::plain});
          });
          break;
        }
      }
    }
    const std::string got = written(width, [&](Console& c) {
      for (const auto& call : calls) call(c);
    });
    ASSERT_GT(got.size(), 4 * platform::OutputStream::block_size);
    EXPECT_EQ(got, model.bytes()) << "width " << width;
  }
}

}  // namespace
}  // namespace dbfpeek
