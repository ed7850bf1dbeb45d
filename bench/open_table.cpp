// Opening a table and showing its screens, for a small table and for one that
// claims 100,000,000 records (a sparse file of 3.8 GB): the cost must not grow
// with the table, since nothing is read but the header, the descriptors and
// the record shown.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/key_source.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/files/file_channel.h"
#include "services/files/program_end.h"
#include "services/keyboard/keyboard_input.h"
#include "viewer/viewer.h"

namespace {

using namespace dbfpeek;

// Keys that answer every wait at once: Y to list, G then the record to go to.
class Keys : public platform::KeySource {
 public:
  explicit Keys(std::string script) : script_(std::move(script)) {}
  std::optional<platform::Key> take_key() override {
    if (at_ >= script_.size()) return std::nullopt;
    return platform::Key{platform::Key::Kind::character, static_cast<uint8_t>(script_[at_++])};
  }
  void wait() override {}
  void discard() override {}
  bool redirected() const override { return true; }
  bool at_end() const override { return at_ >= script_.size(); }

 private:
  std::string script_;
  size_t at_ = 0;
};

std::string write_table(int32_t records) {
  const std::string path = "/tmp/BENCH" + std::to_string(records % 1000) + ".DBF";
  std::string h(32, '\0');
  h[0] = 3;
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
  h[8] = static_cast<char>(129);
  h[10] = 38;
  auto field = [](const char* name, char type, int width, int dec) {
    std::string d(32, '\0');
    d.replace(0, std::string(name).size(), name);
    d[11] = type;
    d[16] = static_cast<char>(width);
    d[17] = static_cast<char>(dec);
    return d;
  };
  std::string out =
      h + field("NAME", 'C', 30, 0) + field("AMOUNT", 'N', 6, 2) + field("PAID", 'L', 1, 0) + "\r";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) abort();
  // The records are a hole: the file has its full size and costs no disk.
  if (::ftruncate(fd, 129 + static_cast<off_t>(records) * 38 + 1) != 0) abort();
  ::close(fd);
  return path;
}

void run(benchmark::State& state, int32_t records, const std::string& keys) {
  const std::string path = write_table(records);
  for (auto _ : state) {
    Screen screen(80, 25);
    Console console(screen, nullptr);
    Keys source(keys);
    KeyboardInput keyboard({path}, console, source);
    FileChannel channel;
    Viewer viewer(console, keyboard, channel);
    try {
      viewer.run_viewer();
    } catch (const ProgramEnd&) {
    }
    benchmark::DoNotOptimize(screen.cell(1, 1));
  }
  ::unlink(path.c_str());
}

void BM_SmallTableReport(benchmark::State& s) {
  run(s, 25, "n");
}
void BM_SmallTableFirstRecord(benchmark::State& s) {
  run(s, 25, "yn");
}
void BM_HugeTableReport(benchmark::State& s) {
  run(s, 100000000, "n");
}
void BM_HugeTableRecordNearTheEnd(benchmark::State& s) {
  run(s, 100000000, "yg56000000\rn");
}
void BM_HugeTableTenRecords(benchmark::State& s) {
  run(s, 100000000, "yg56000000\ryyyyyyyyyn");
}

BENCHMARK(BM_SmallTableReport);
BENCHMARK(BM_SmallTableFirstRecord);
BENCHMARK(BM_HugeTableReport);
BENCHMARK(BM_HugeTableRecordNearTheEnd);
BENCHMARK(BM_HugeTableTenRecords);

}  // namespace

BENCHMARK_MAIN();
