// The program's flow and its error trap.
#include "platform/process.h"
#include "services/console/console.h"
#include "services/files/file_channel.h"
#include "services/files/program_end.h"
#include "services/files/texts.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/keyboard_input.h"
#include "viewer/table_charset.h"
#include "viewer/viewer.h"

namespace dbfpeek {

Viewer::Viewer(Console& console, KeyboardInput& keyboard, FileChannel& channel)
    : console_(console), keyboard_(keyboard), channel_(channel) {}

void Viewer::run_viewer() {
  try {
    acquire_file_name();
    state_.header = read_header(channel_, state_.file_name);
    select_table_text();
    state_.fields = read_field_table(channel_, state_.header.field_count);
    // Any answer but Y lists nothing. (Entering the browser past the count
    // would do the same below 16777216, but not where single precision can no
    // longer tell the count and the count + 1 apart.)
    if (show_structure()) browse_records(1.0f);
  } catch (const ViewerError& error) {
    // A failure while the trap prints is not caught here: it leaves to main,
    // which gives the own report.
    report_error(error.code());
    end_program(exit_aborted);
  }
  end_program(exit_normal);
}

// From here on the table's names and values show in its character set.
void Viewer::select_table_text() {
  const TableCharset chosen =
      decide_table_charset(platform::environment_value(encoding_variable),
                           channel_.sidecar_text(charset_sidecar), state_.header.language_driver);
  console_.select_table_text(chosen.charset);
}

Text table_file_name(const Text& given) {
  using namespace TextOps;
  Text name = upper_case(given);
  if (find_text(name, ".") == 0) name = concat(name, ".DBF");
  return name;
}

void Viewer::acquire_file_name() {
  using namespace TextOps;
  Text name = keyboard_.command_tail();
  if (text_equal(name, "")) {
    console_.clear_screen();
    name = keyboard_.input_line(Text(texts::file_name_prompt));
    given_name_ = name;
  } else {
    given_name_ = keyboard_.given_tail();
  }
  state_.file_name = table_file_name(name);
}

void Viewer::report_error(ErrorCode code) {
  trapped_ = code;
  const TrapLine line = trap_line(code);
  console_.print_text(line.text, PrintEnd::stay);
  if (line.shows_code) console_.print_int(static_cast<int16_t>(code), PrintEnd::stay);
  console_.print_text(texts::program_aborted, PrintEnd::new_line);
}

}  // namespace dbfpeek
