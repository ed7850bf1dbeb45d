// The bash completion of dbfpeek and dbfpeek-open, run by bash itself with
// bash-completion loaded: what each program is offered for a word.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/pty_session.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

constexpr const char* bash_completion = "/usr/share/bash-completion/bash_completion";

// Calls the function `complete` names for `program` on the word, as bash
// does on Tab, in `dir`; the offers, one a line, in byte order.
const char* offer_script = R"(
source "$1" && source "$2" || exit 1
function=$(complete -p "$3" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
COMP_LINE="$3 $4"; COMP_POINT=${#COMP_LINE}; COMP_WORDS=("$3" "$4"); COMP_CWORD=1
"$function" "$3" "$4" "$3"
[ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
)";

std::string offers(const TempDir& dir, const TempDir& scratch, const std::string& program,
                   const std::string& word) {
  PtyOptions o;
  o.argv = {"/bin/bash",
            "--norc",
            "--noprofile",
            "-c",
            std::string("cd \"$5\" && ") + offer_script,
            "bash",
            bash_completion,
            DBFPEEK_SOURCE_DIR "/packaging/dbfpeek.bash-completion",
            program,
            word,
            dir.path().string()};
  o.stdout_path = scratch.path("offers");
  PtySession run(o);
  EXPECT_TRUE(run.wait_exit(20000));
  EXPECT_EQ(run.exit_code(), 0) << run.raw_output();
  return read_file(scratch.path("offers"));
}

TEST(Completion, DirectoriesAndDbfFilesInAnyCase) {
  TempDir dir, scratch;
  for (const char* name :
       {"sales.dbf", "OLD.DBF", "Mixed.Dbf", "notes.txt", "data.dbf.bak", "Sales report.dbf", "dbf",
        "subdir/inner.DBF", "subdir/x.csv", "Sdir/.keep"}) {
    if (const std::string n = name; n.find('/') != std::string::npos) {
      const std::string sub = n.substr(0, n.find('/'));
      if (!dir.exists(sub)) dir.directory(sub);
    }
    dir.write(name, "");
  }
  struct Case {
    std::string word;
    std::string offered;
  };
  const std::vector<Case> cases = {
      {"", "Mixed.Dbf\nOLD.DBF\nSales report.dbf\nSdir\nsales.dbf\nsubdir\n"},
      {"s", "sales.dbf\nsubdir\n"},
      {"S", "Sales report.dbf\nSdir\n"},
      {"subdir/", "subdir/inner.DBF\n"},
      {"n", ""},
      {"d", ""},
  };
  for (const char* program : {"dbfpeek", "dbfpeek-open"}) {
    for (const Case& c : cases) {
      EXPECT_EQ(offers(dir, scratch, program, c.word), c.offered)
          << program << " '" << c.word << "'";
    }
  }
}

}  // namespace
}  // namespace dbfpeek::testing
