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

// dbfpeek: directories and .dbf files, matched to the word's letters in
// any case, as dbfpeek looks names up (wo offers WORLD.DBF); dbfpeek-open,
// which opens any file: every file and directory, as bash offers them.
TEST(Completion, DbfFilesInAnyCaseForDbfpeekAndEveryFileForTheOpener) {
  TempDir dir, scratch;
  for (const char* name :
       {"sales.dbf", "OLD.DBF", "Mixed.Dbf", "notes.txt", "data.dbf.bak", "Sales report.dbf", "dbf",
        "WORLD.DBF", "subdir/inner.DBF", "subdir/x.csv", "Sdir/.keep", "My Data/Villes.dbf",
        "My Data/villes.txt"}) {
    if (const std::string n = name; n.find('/') != std::string::npos) {
      const std::string sub = n.substr(0, n.find('/'));
      if (!dir.exists(sub)) dir.directory(sub);
    }
    dir.write(name, "");
  }
  struct Case {
    std::string program;
    std::string word;
    std::string offered;
  };
  const std::vector<Case> cases = {
      {"dbfpeek", "",
       "Mixed.Dbf\nMy Data\nOLD.DBF\nSales report.dbf\nSdir\nWORLD.DBF\nsales.dbf\nsubdir\n"},
      {"dbfpeek", "s", "Sales report.dbf\nSdir\nsales.dbf\nsubdir\n"},
      {"dbfpeek", "S", "Sales report.dbf\nSdir\nsales.dbf\nsubdir\n"},
      {"dbfpeek", "wo", "WORLD.DBF\n"},
      {"dbfpeek", "old", "OLD.DBF\n"},
      {"dbfpeek", "subdir/", "subdir/inner.DBF\n"},
      {"dbfpeek", "subdir/IN", "subdir/inner.DBF\n"},
      {"dbfpeek", "My\\ Data/v", "My Data/Villes.dbf\n"},
      {"dbfpeek", "'My Data/v", "My Data/Villes.dbf\n"},
      {"dbfpeek", "n", ""},
      {"dbfpeek", "d", ""},
      {"dbfpeek-open", "",
       "Mixed.Dbf\nMy Data\nOLD.DBF\nSales report.dbf\nSdir\nWORLD.DBF\ndata.dbf.bak\ndbf\nnotes."
       "txt\nsales.dbf\nsubdir\n"},
      {"dbfpeek-open", "n", "notes.txt\n"},
      {"dbfpeek-open", "d", "data.dbf.bak\ndbf\n"},
      {"dbfpeek-open", "subdir/", "subdir/inner.DBF\nsubdir/x.csv\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(offers(dir, scratch, c.program, c.word), c.offered)
        << c.program << " '" << c.word << "'";
  }
}

}  // namespace
}  // namespace dbfpeek::testing
