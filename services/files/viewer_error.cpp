// Raising a failure, and the message texts of the codes.
#include "services/files/viewer_error.h"

#include <utility>

namespace dbfpeek {

namespace {

// The conventional texts of the numbered failures. Some belong to operations
// this program never performs; they stay so that every number that can reach
// a report shows the text it has always had.
constexpr std::pair<int, const char*> messages[] = {
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {39, "CASE ELSE expected"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

constexpr const char* unprintable = "Unprintable error";  // 255 and every code without a text

}  // namespace

void raise_error(int code) {
  if (code < 1 || code > 255) code = 5;
  throw ViewerError(static_cast<ErrorCode>(code));
}

std::string error_message(int code) {
  for (const auto& [number, text] : messages) {
    if (number == code) return text;
  }
  return unprintable;
}

}  // namespace dbfpeek
