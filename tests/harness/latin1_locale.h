// A Latin-1 locale for a test's terminal: compiled into the test's own
// directory (where the system's locale sources allow it) and found through
// LOCPATH, so that no locale need be installed on the machine.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dbfpeek::testing {

// The environment of a terminal whose locale is en_US.ISO-8859-1, or nothing
// when localedef cannot make it here.
inline std::optional<std::vector<std::string>> latin1_locale(const std::filesystem::path& dir) {
  const std::string locales = (dir / "locales").string();
  const std::string make = "mkdir -p " + locales + " && localedef -i en_US -f ISO-8859-1 " +
                           locales + "/en_US.ISO-8859-1 >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0 || access((locales + "/en_US.ISO-8859-1").c_str(), F_OK)) {
    return std::nullopt;
  }
  return std::vector<std::string>{"LOCPATH=" + locales, "LANG=en_US.ISO-8859-1", "LC_ALL",
                                  "LC_CTYPE"};
}

}  // namespace dbfpeek::testing
