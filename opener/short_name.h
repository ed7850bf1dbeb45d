// The short name under which dbfpeek-open shows a file to dbfpeek: the
// file's 8.3 form, which the name rules always accept (docs/dbfpeek-open.md).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbfpeek::opener {

// The 8.3 form of one file name (its last component, no slash): the part
// before the last period (a period in first place starts no extension) and
// the part after it, each with blanks and periods dropped, a to z
// upper-cased, A-Z, 0-9 and ! # $ % & ' ( ) - @ ^ _ ` { } ~ kept, every
// other character (one UTF-8 sequence counting as one) turned into '_',
// then cut to 8 and 3 characters. An empty first part is "_".
struct ShortForm {
  std::string base;       // 1 to 8 characters
  std::string extension;  // 0 to 3 characters
  bool lossless = false;  // the name is this form but for letter case
};
ShortForm short_form(std::string_view name);

// The name the link is given and dbfpeek is told: the form with a period
// between its parts, always there, so that dbfpeek appends no ".DBF" to a
// name without an extension (README gives "README.").
std::string link_name(const ShortForm& form);

// The short name of `name` among the names of its directory (`siblings`, in
// any order, `name` itself among them or not): its own form, unless a
// sibling has the same form and `name` was not already a short name; then
// the lossy names of that form, in byte order, are numbered from 1, and the
// n-th takes "~n" at the end of its first part, cut to leave room
// ("Sales report 2024.dbf" beside "Sales report 2025.dbf": SALESR~1.DBF).
std::string short_name(std::string_view name, const std::vector<std::string>& siblings);

}  // namespace dbfpeek::opener
