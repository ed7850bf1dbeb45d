// The text of a table as its writer meant it, on the real program under a
// pseudo-terminal read back through libvterm, which knows wide characters:
// which source decides the character set, multi-byte text in the cells of its
// bytes (the layout of single-byte text of the same widths), the 60-byte cut,
// nothing a value holds acting on the terminal, stand-ins on a terminal
// without UTF-8, the stream route's bytes, and tables real writers make.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/files/texts.h"
#include "tests/harness/child_process.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/latin1_locale.h"
#include "tests/harness/program_dir.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/row_text.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

// One text in the table's bytes of each set the tests use.
const std::string zurich_utf8 = "Z\xc3\xbcrich";                                     // Zürich
const std::string moskva_utf8 = "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0";  // Москва
const std::string athina_utf8 = "\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1";          // Αθήνα
const std::string beijing_utf8 = "\xe5\x8c\x97\xe4\xba\xac\xe5\xb8\x82";             // 北京市
const std::string beijing_gbk = "\xb1\xb1\xbe\xa9\xca\xd0";                          // 北京市
const std::string tokyo_sjis = "\x93\x8c\x8b\x9e\xb6\xc0\xb6\xc5";  // 東京ｶﾀｶﾅ
const std::string seoul_uhc = "\xbc\xad\xbf\xef";                   // 서울
const std::string taipei_big5 = "\xa5\x78\xa5\x5f";                 // 台北

TableSpec city_table(const std::string& value, uint8_t driver = 0, const std::string& name = "CITY",
                     uint8_t width = 20) {
  TableSpec t;
  t.language_driver = driver;
  t.fields = {{name, 'C', width}, {"NEXT", 'C', 3}};
  std::string v = value;
  v.resize(width, ' ');
  t.records = {" " + v + "end"};
  return t;
}

class TableText : public ProgramInDir {
 protected:
  PtyOptions options(const std::string& table, std::vector<std::string> env = {}) {
    PtyOptions o = program_options({table});
    o.env = std::move(env);
    return o;
  }
  // Runs to record 1 and gives its screen's rows.
  std::vector<std::string> record_screen(PtySession& run) {
    EXPECT_TRUE(run.wait_for_text(texts::list_records_prompt));
    run.send("y");
    EXPECT_TRUE(run.wait_for_text("END OF FILE"));
    std::vector<std::string> rows;
    for (int line = 1; line <= run.rows(); ++line) rows.push_back(trimmed(run.row_text(line)));
    return rows;
  }
  std::string value_row(const TableSpec& t, std::vector<std::string> env = {}) {
    dir.write("CITY.DBF", build_table(t));
    PtySession run(options("CITY", std::move(env)));
    const std::vector<std::string> rows = record_screen(run);
    run.send("n");
    EXPECT_TRUE(run.wait_exit());
    return rows.size() > 1 ? rows[1] : "";
  }
};

// The override over the .cpg over the driver byte over UTF-8 detection, in
// each of the scripts.
TEST_F(TableText, EachSourceDecides) {
  struct Case {
    const char* what;
    std::string value;
    uint8_t driver;
    const char* cpg;  // null: none
    const char* env;  // null: unset
    std::string shown;
  };
  const Case cases[] = {
      {"UTF-8 detected under driver 0", zurich_utf8, 0, nullptr, nullptr, "Zürich"},
      {"UTF-8 detected under a single-byte driver", moskva_utf8, 0x57, nullptr, nullptr, "Москва"},
      {"Greek UTF-8", athina_utf8, 0, nullptr, nullptr, "Αθήνα"},
      {"CJK UTF-8", beijing_utf8, 0, nullptr, nullptr, "北京市"},
      {"GBK by its driver", beijing_gbk, 0x4D, nullptr, nullptr, "北京市"},
      {"Shift-JIS by its driver, half-width kana", tokyo_sjis, 0x13, nullptr, nullptr, "東京ｶﾀｶﾅ"},
      {"Korean by its driver", seoul_uhc, 0x4E, nullptr, nullptr, "서울"},
      {"Big 5 by its driver", taipei_big5, 0x4F, nullptr, nullptr, "台北"},
      {"GBK bytes, nothing says so: code page 437 as ever", beijing_gbk, 0, nullptr, nullptr,
       "▒▒╛⌐╩╨"},
      {"the .cpg names GBK", beijing_gbk, 0, "CP936\r\n", nullptr, "北京市"},
      {"the .cpg over the driver byte", beijing_gbk, 0x4D, "1252", nullptr, "±±¾©ÊÐ"},
      {"a page the .cpg names is taken as it is", zurich_utf8, 0, "ANSI 1252", nullptr, "ZÃ¼rich"},
      {"the override over the .cpg", beijing_gbk, 0, "1252", "GBK", "北京市"},
      {"an override the system does not know is passed over", beijing_gbk, 0x4D, "1252",
       "no-such-set", "±±¾©ÊÐ"},
      {"the override by code page number", moskva_utf8, 0xC9, nullptr, "65001", "Москва"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path() / "CITY.cpg");
    if (c.cpg) dir.write("CITY.cpg", c.cpg);
    std::vector<std::string> env = {"DBFPEEK_ENCODING"};
    if (c.env) env = {std::string("DBFPEEK_ENCODING=") + c.env};
    EXPECT_EQ(value_row(city_table(c.value, c.driver), env), "CITY       " + c.shown) << c.what;
  }
}

// The sidecar's extension in any case, beside a table found case-blind.
TEST_F(TableText, SidecarExtensionInAnyCase) {
  dir.write("city.dbf", build_table(city_table(beijing_gbk)));
  dir.write("city.CPG", "936");
  PtySession run(options("CITY"));
  EXPECT_EQ(record_screen(run)[1], "CITY       北京市");
  run.send("n");
  EXPECT_TRUE(run.wait_exit());
}

// A character value shows what fits in the cells of its first 60 bytes, and
// nothing of it reaches the next line.
TEST_F(TableText, SixtyByteCut) {
  std::string latin;
  for (int i = 0; i < 40; ++i) latin += "\xc3\xa9";  // é, 80 bytes
  std::string cjk;
  for (int i = 0; i < 26; ++i) cjk += "\xe5\x8c\x97";  // 北, 78 bytes
  const std::string cut = "a" + cjk;                   // the 60th byte cuts a 北
  struct Case {
    std::string value;
    std::u32string cells;  // the value's 60 cells, as the terminal shows them
  };
  std::u32string e30(30, U'é');
  std::u32string b20;
  for (int i = 0; i < 20; ++i) b20 += U"北\xFFFFFFFF";
  std::u32string a19 = U"a";
  for (int i = 0; i < 19; ++i) a19 += U"北\xFFFFFFFF";
  const Case cases[] = {
      {latin, e30 + std::u32string(30, U' ')},
      {cjk, b20 + std::u32string(20, U' ')},
      {cut, a19 + U"\uFFFD\uFFFD" + std::u32string(19, U' ')},
  };
  for (const Case& c : cases) {
    dir.write("CITY.DBF", build_table(city_table(c.value, 0, "CITY", 80)));
    PtySession run(options("CITY"));
    record_screen(run);
    std::u32string shown;
    for (int column = 12; column <= 71; ++column) shown += run.cell_char(2, column);
    EXPECT_EQ(shown, c.cells);
    EXPECT_EQ(trimmed(run.row_text(3)), "NEXT       end");
    run.send("n");
    EXPECT_TRUE(run.wait_exit());
  }
}

// A UTF-8 table's lines, pauses and pages fall on the rows those of ASCII
// text of the same byte widths fall on: the screens differ only in the
// letters.
TEST_F(TableText, LinesAndPagesAsSingleByteText) {
  const auto table = [](bool utf8) {
    TableSpec t;
    t.language_driver = 0;
    std::string record = " ";
    for (int i = 1; i <= 30; ++i) {
      const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
      // ГОРО is 8 bytes, as GORODXYZ.
      t.fields.push_back({(utf8 ? "\xd0\x93\xd0\x9e\xd0\xa0\xd0\x9e" : "GORODXYZ") + number, 'C',
                          static_cast<uint8_t>(i == 7 ? 70 : 12)});
      std::string value = utf8 ? beijing_utf8 + "ab" : "BEIJINGxxxab";
      if (i == 7) {
        value.clear();
        for (int k = 0; k < 23; ++k) value += utf8 ? "\xd0\xb6" : "zz";  // ж
        value += utf8 ? "\xe5\x8c\x97\xe4\xba\xac" : "ABCDEF";
        value += utf8 ? "\xe5\x8c\x97\xe4\xba\xac" : "ABCDEF";
        value += "ab";  // bytes 59 and 60, the last the cut keeps
      }
      value.resize(t.fields.back().width, ' ');
      record += value;
    }
    t.records = {record, record};
    return t;
  };
  // What lands on each row of every screen the run waits on (a field's
  // number, or the row's text) and where the cursor stands. A wait is a
  // screen other than the last with the cursor after a question or a pause;
  // the run goes on with the key that question wants.
  const auto screens = [this](const TableSpec& t) {
    dir.write("CITY.DBF", build_table(t));
    PtySession run(options("CITY"));
    const auto shape = [](const std::string& row) {
      if (row.find("Character") != std::string::npos) return "report " + row.substr(0, 5);
      if (row.size() > 11 && row.find("ab") != std::string::npos) {
        return "field " + row.substr(row.find_first_of("0123456789"), 2);
      }
      return row;
    };
    const std::string waits[] = {
        "Press any key to continue....", std::string(texts::list_records_prompt),
        "Continue (Y(es)/N(o)/G(o) To Record Num)?", "END OF FILE -- Press any key to exit"};
    std::vector<std::string> shapes;
    std::string last;
    for (int step = 0; step < 20; ++step) {
      int which = -1;
      EXPECT_TRUE(run.wait_for([&] {
        if (run.screen_text() == last) return false;
        // (The end-of-file text ends its line.)
        const std::string row = trimmed(run.row_text(run.cursor_line()));
        const std::string above = trimmed(run.row_text(run.cursor_line() - 1));
        for (int i = 0; i < 4; ++i) {
          if (row == trimmed(waits[i]) || (i == 3 && above == waits[i])) which = i;
        }
        return which >= 0;
      }));
      if (which < 0) break;
      last = run.screen_text();
      for (int line = 1; line <= 25; ++line) shapes.push_back(shape(trimmed(run.row_text(line))));
      shapes.push_back(std::to_string(run.cursor_line()) + "," +
                       std::to_string(run.cursor_column()));
      run.send(which == 1 || which == 2 ? "y" : " ");
      if (which == 3) break;
    }
    EXPECT_TRUE(run.wait_exit());
    return shapes;
  };
  const std::vector<std::string> ascii = screens(table(false));
  const std::vector<std::string> utf8 = screens(table(true));
  ASSERT_EQ(utf8.size(), ascii.size());
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    EXPECT_EQ(utf8[i], ascii[i]) << "screen " << i / 26 + 1 << ", row " << i % 26 + 1;
  }
  // And the names did show as characters.
  dir.write("CITY.DBF", build_table(table(true)));
  PtySession run(options("CITY"));
  EXPECT_TRUE(run.wait_for_text("ГОРО01"));
}

// Decoded C1 controls (CSI, NEL, OSC's ST) and the bidirectional overrides
// and isolates show as stand-ins: their UTF-8 never goes to the terminal.
TEST_F(TableText, ControlsInAValueNeverReachTheTerminal) {
  const std::string value =
      "a\xc2\x9b"
      "2Jb\xc2\x85\xe2\x80\xae"
      "c\xe2\x81\xa6"
      "d\xc2\x9c";
  dir.write("CITY.DBF", build_table(city_table(value)));
  PtySession run(options("CITY"));
  EXPECT_EQ(record_screen(run)[1], "CITY       a\uFFFD2Jb\uFFFD\uFFFDc\uFFFDd\uFFFD");
  run.send("n");
  EXPECT_TRUE(run.wait_exit());
  for (const std::string control :
       {"\xc2\x9b", "\xc2\x85", "\xe2\x80\xae", "\xe2\x81\xa6", "\xc2\x9c"}) {
    EXPECT_EQ(run.raw_output().find(control), std::string::npos);
  }
  EXPECT_EQ(first_unexpected_sequence(run.raw_output()), "");
}

// Outside UTF-8 a character the terminal cannot show is one ASCII stand-in a
// cell, and every line stands where it stands on a UTF-8 terminal.
TEST_F(TableText, AsciiTerminalShowsStandInsInTheSameCells) {
  dir.write("CITY.DBF", build_table(city_table(zurich_utf8 + beijing_utf8)));
  PtySession run(options("CITY", {"LANG=C", "LC_ALL=C"}));
  const std::vector<std::string> rows = record_screen(run);
  EXPECT_EQ(rows[1], "CITY       Zurich??????");
  EXPECT_EQ(rows[2], "NEXT       end");
  EXPECT_EQ(run.cursor_line(), 6);
  run.send("n");
  EXPECT_TRUE(run.wait_exit());
}

// A Latin-1 terminal is sent the Latin-1 byte of each character it holds,
// and a stand-in a cell for the others.
TEST_F(TableText, Latin1TerminalGetsItsOwnBytes) {
  const std::string locales = (dir.path() / "locales").string();
  const std::string make = "mkdir -p " + locales + " && localedef -i en_US -f ISO-8859-1 " +
                           locales + "/en_US.ISO-8859-1 >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0 || access((locales + "/en_US.ISO-8859-1").c_str(), F_OK)) {
    GTEST_SKIP() << "no ISO-8859-1 locale can be made here (localedef)";
  }
  dir.write("CITY.DBF", build_table(city_table(zurich_utf8 + " " + beijing_utf8)));
  PtySession run(
      options("CITY", {"LOCPATH=" + locales, "LANG=en_US.ISO-8859-1", "LC_ALL", "LC_CTYPE"}));
  record_screen(run);
  EXPECT_NE(run.raw_output().find("Z\xfcrich ??????"), std::string::npos);
  run.send("n");
  EXPECT_TRUE(run.wait_exit());
}

// TERM dumb writes the stream onto the terminal, its text as on the screen.
TEST_F(TableText, DumbTerminalShowsTheCharacters) {
  dir.write("CITY.DBF", build_table(city_table(beijing_gbk, 0x4D)));
  PtySession run(options("CITY", {"TERM=dumb"}));
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  run.send("y");
  EXPECT_TRUE(run.wait_for_text("CITY       北京市"));
  run.send("n");
  EXPECT_TRUE(run.wait_exit());
}

// Into a file or a pipe the stored bytes go as they are, whatever the set.
TEST_F(TableText, StreamRouteWritesTheStoredBytes) {
  dir.write("CITY.DBF", build_table(city_table(beijing_gbk, 0x4D)));
  dir.write("CITY.cpg", "UTF-8");
  const Finished run = run_piped(dir, {"CITY"}, "yn");
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_NE(run.out.find("CITY       " + beijing_gbk), std::string::npos);
}

// dbfpeek-open shows a table under a short name in a directory of its own:
// the .cpg beside the original goes along, and --encoding names the set
// over it.
TEST_F(TableText, OpenerCarriesTheSidecarAndTakesAnEncoding) {
  dir.write("Chinese towns list.dbf", build_table(city_table(beijing_gbk)));
  dir.write("Chinese towns list.Cpg", "936\n");
  const auto shown = [this](std::vector<std::string> options) {
    PtyOptions o;
    o.argv = {DBFPEEK_OPEN_BINARY};
    o.argv.insert(o.argv.end(), options.begin(), options.end());
    o.argv.push_back((dir.path() / "Chinese towns list.dbf").string());
    o.env = {"DBFPEEK_ENCODING", "TMPDIR=" + dir.path().string()};
    PtySession run(o);
    const std::vector<std::string> rows = record_screen(run);
    run.send("n");
    EXPECT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_code(), 0);
    return rows[1];
  };
  EXPECT_EQ(shown({}), "CITY       北京市");
  EXPECT_EQ(shown({"--encoding", "1252"}), "CITY       ±±¾©ÊÐ");
  EXPECT_EQ(shown({"--encoding=GBK"}), "CITY       北京市");
  // Nothing of the private directories is left.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("dbfpeek-open.", 0), std::string::npos)
        << entry.path();
  }
}

// Tables the writers users have make: pyshp (UTF-8, language driver 0) and
// ogr2ogr (the set named in a .cpg only), both generated here.
TEST_F(TableText, TablesOfRealWriters) {
  const std::string pyshp =
      "import shapefile\n"
      "w = shapefile.Writer('places', shapeType=shapefile.POINT)\n"
      "w.field('NAME', 'C', 24)\n"
      "w.field('\\u00c9TAT', 'C', 12)\n"
      "w.point(1, 2); w.record('\\u0417\\u00fcrich \\u041c\\u043e\\u0441\\u043a\\u0432\\u0430', "
      "'\\u5317\\u4eac\\u5e02')\n"
      "w.close()\n";
  dir.write("pyshp.py", pyshp);
  ASSERT_EQ(std::system("/usr/bin/python3 pyshp.py"), 0)
      << "python3-pyshp is missing (tools/ensure-deps installs it)";
  {
    PtySession run(options("PLACES"));
    const std::vector<std::string> rows = record_screen(run);
    EXPECT_EQ(rows[1], "NAME       Зürich Москва");
    EXPECT_EQ(rows[2], "ÉTAT       北京市");
    run.send("n");
    EXPECT_TRUE(run.wait_exit());
  }
  dir.write("towns.csv", "name,city\n\xec\x84\x9c\xec\x9a\xb8,\xe5\x8c\x97\xe4\xba\xac\n");
  ASSERT_EQ(std::system("ogr2ogr -f 'ESRI Shapefile' gbk towns.csv -lco ENCODING=CP936 "
                        "2>/dev/null && ogr2ogr -f 'ESRI Shapefile' utf8 towns.csv "
                        "-lco ENCODING=UTF-8 2>/dev/null"),
            0)
      << "gdal-bin is missing (tools/ensure-deps installs it)";
  ASSERT_EQ(read_file(dir.path() / "gbk" / "towns.cpg"), "CP936");
  for (const char* table : {"GBK/TOWNS", "UTF8/TOWNS"}) {
    PtySession run(options(table));
    const std::vector<std::string> rows = record_screen(run);
    EXPECT_EQ(rows[2], "city       北京") << table;
    run.send("n");
    EXPECT_TRUE(run.wait_exit());
  }
}

}  // namespace
}  // namespace dbfpeek::testing
