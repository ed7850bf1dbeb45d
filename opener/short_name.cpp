/*
 * Reduces a file name to an 8.3 form and, where names in one directory fall together, tells them
 * apart by number. short_form splits at the last period, maps both halves with map_part and
 * records whether anything but case was lost; short_name compares the forms of the siblings and
 * adds a numbered tail when needed. Nothing is stored between calls, so the result depends on the
 * arguments alone.
 */
#include "opener/short_name.h"

#include <algorithm>

namespace dbfpeek::opener {
namespace {

constexpr size_t base_length = 8;
constexpr size_t extension_length = 3;
constexpr char replacement = '_';
constexpr char tail_mark = '~';
constexpr std::string_view kept_punctuation = "!#$%&'()-@^_`{}~";

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// One part of the name mapped character by character, cut to `length`.
std::string map_part(std::string_view part, size_t length) {
  std::string out;
  // The limit counts characters written, not bytes read, so dropped blanks and periods use up no
  // room.
  for (size_t i = 0; i < part.size() && out.size() < length; ++i) {
    const auto byte = static_cast<unsigned char>(part[i]);
    if (byte == ' ' || byte == '.') continue;
    if (byte >= 0x80) {
      // A UTF-8 sequence (or any run of bytes that continues one) is one '_'.
      while (i + 1 < part.size() && is_continuation(static_cast<unsigned char>(part[i + 1]))) ++i;
      out += replacement;
    } else if (byte >= 'a' && byte <= 'z') {
      out += static_cast<char>(byte - 'a' + 'A');
    } else if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
               kept_punctuation.find(static_cast<char>(byte)) != std::string_view::npos) {
      out += static_cast<char>(byte);
    } else {
      out += replacement;
    }
  }
  return out;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

ShortForm short_form(std::string_view name) {
  const size_t period = name.rfind('.');
  // A leading period does not split: ".profile" becomes base PROFILE, and is lossy since its
  // period is gone.
  const bool has_extension = period != std::string_view::npos && period > 0;
  const std::string_view base = has_extension ? name.substr(0, period) : name;
  const std::string_view extension = has_extension ? name.substr(period + 1) : std::string_view();
  ShortForm form{map_part(base, base_length), map_part(extension, extension_length), false};
  if (form.base.empty()) form.base = std::string(1, replacement);
  // "README" is compared without a period and "README." with one, so both count as lossless.
  const std::string exact =
      form.extension.empty() && !has_extension ? form.base : form.base + "." + form.extension;
  form.lossless = upper_ascii(name) == exact;
  return form;
}

std::string link_name(const ShortForm& form) {
  return form.base + "." + form.extension;
}

std::string short_name(std::string_view name, const std::vector<std::string>& siblings) {
  const ShortForm form = short_form(name);
  if (form.lossless) return link_name(form);
  const std::string own = link_name(form);
  bool shared = false;
  std::vector<std::string> numbered{std::string(name)};
  for (const std::string& sibling : siblings) {
    // Counting the name as its own sibling would force a number on it and list it twice.
    if (sibling == name) continue;
    const ShortForm other = short_form(sibling);
    if (link_name(other) != own) continue;
    shared = true;
    // A lossless sibling forces the number but takes none, as it keeps its plain form.
    if (!other.lossless) numbered.push_back(sibling);
  }
  if (!shared) return own;
  // Sorting makes the number independent of the order in which the directory was listed.
  std::sort(numbered.begin(), numbered.end());
  const size_t number =
      static_cast<size_t>(std::find(numbered.begin(), numbered.end(), name) - numbered.begin() + 1);
  const std::string tail = tail_mark + std::to_string(number);
  // The base gives way to the tail: SALESREP with number 12 keeps 5 characters, giving SALES~12.
  // The inner min stops the unsigned subtraction from wrapping.
  const size_t keep = std::min(form.base.size(), base_length - std::min(tail.size(), base_length));
  return form.base.substr(0, keep) + tail + "." + form.extension;
}

}  // namespace dbfpeek::opener
