// Printed numbers: the number text and the one blank that follows it, as one
// item, which holds only digits, signs, a point, E and blanks. Kept apart from the cursor rules so
// that those link without the number texts.
#include "services/console/console.h"
#include "services/text/number_text.h"

namespace dbfpeek {

void Console::print_int(int16_t value, PrintEnd end) {
  NumberText::NumberChars item;
  NumberText::int_text(value, item);
  item.push(' ');
  print_text(item.view(), end, TextBytes::plain);
}

void Console::print_single(float value, PrintEnd end) {
  NumberText::NumberChars item;
  NumberText::single_text(value, item);
  item.push(' ');
  print_text(item.view(), end, TextBytes::plain);
}

}  // namespace dbfpeek
