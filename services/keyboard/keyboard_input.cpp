// The command tail, the key poll and the answer cycle around the line editor.
#include "services/keyboard/keyboard_input.h"

#include <utility>

#include "platform/key_codes.h"
#include "platform/key_source.h"
#include "services/files/program_end.h"
#include "services/files/texts.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/answer.h"
#include "services/keyboard/extended_keys.h"
#include "services/keyboard/line_editor.h"

namespace dbfpeek {

using platform::Key;
namespace control = platform::control;

KeyboardInput::KeyboardInput(std::vector<std::string> args, Console& console,
                             platform::KeySource& keys)
    : args_(std::move(args)),
      console_(console),
      keys_(keys, console),
      bytes_(keys_.stdin_bytes()) {}

// The arguments joined with single blanks stand for the command line's tail.
Text KeyboardInput::given_tail() const {
  Text tail;
  for (size_t i = 0; i < args_.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += args_[i];
  }
  size_t from = 0;
  while (from < tail.size() && tail[from] == ' ') ++from;
  Text copy;
  for (size_t i = from; i < tail.size(); ++i) {
    const char c = tail[i];
    if (c == control::carriage_return || c == control::nul) break;
    copy += c;
  }
  return copy;
}

Text KeyboardInput::command_tail() const {
  Text copy = given_tail();
  for (char& c : copy) c = TextOps::upper_letter(c);
  return copy;
}

KeyPress KeyboardInput::poll_source() {
  if (keys_.redirected()) {
    // What is shown goes out only when the read below may sleep: a driver
    // must see the question before it answers, but keys already there need
    // no write each.
    if (!keys_.key_ready()) console_.flush();
    for (;;) {
      const auto key = keys_.take_key();
      if (!key) {
        if (keys_.at_end()) end_program(exit_normal);
        return KeyPress();
      }
      if (key->kind == Key::Kind::character) return KeyPress(static_cast<char>(key->code));
      // Ctrl+Break is dropped and the poll goes on.
    }
  }
  for (;;) {
    const auto key = keys_.take_key();
    if (!key) return KeyPress();
    switch (key->kind) {
      case Key::Kind::character:
        return KeyPress(static_cast<char>(key->code));
      case Key::Kind::extended:
        if (is_known_extended_key(key->code)) {
          // Two bytes: NUL, then the scan code.
          return KeyPress(static_cast<char>(control::nul), static_cast<char>(key->code));
        }
        break;  // an unknown extended key is dropped
      case Key::Kind::ctrl_break:
        break;  // dropped: the break applies only while a line is typed
      case Key::Kind::unicode:
        break;  // dropped: a character the screen's set cannot hold is no key
    }
  }
}

void KeyboardInput::wait_for_input() {
  console_.flush();
  keys_.wait();
}

Text KeyboardInput::edit_line() {
  return LineEditor(console_, keys_).run();
}

// Prompt, answer, line end; a rejected answer shows its message (when its
// rejection has a code) and "Redo from start", and is asked for again.
template <typename T, typename Parse>
T KeyboardInput::answer_cycle(const Text& prompt, Parse parse) {
  for (;;) {
    console_.write_text(prompt);
    const Text answer = edit_line();
    if (console_.stream_route()) {
      console_.write_text(answer);
      console_.end_line();
      if (is_console()) console_.screen_line_end();
    } else {
      console_.end_line();
    }
    AnswerOutcome<T> outcome;
    try {
      outcome = parse(answer);
    } catch (const ViewerError& error) {
      outcome = AnswerOutcome<T>{std::nullopt, error.code()};
    }
    if (outcome.accepted()) return *outcome.value;
    console_.end_line();
    if (outcome.rejection_code != ErrorCode::none) {
      console_.write_text(error_message(outcome.rejection_code));
      console_.end_line();
    }
    console_.write_text(texts::redo_from_start);
    console_.end_line();
  }
}

Text KeyboardInput::input_line(const Text& prompt) {
  return answer_cycle<Text>(prompt, parse_text_answer);
}

float KeyboardInput::input_number(const Text& prompt) {
  return answer_cycle<float>(prompt, parse_number_answer);
}

void KeyboardInput::discard_waiting_keys() {
  keys_.discard();
}

bool KeyboardInput::is_console() const {
  return !keys_.redirected();
}

}  // namespace dbfpeek
