// The fuzz targets' own entry points, run in the normal, sanitizer and Clang
// test builds over inputs made from their kept corpus by seeded edits: every
// target's properties hold in the program as these builds make it, and are
// written once, in the target. The inputs are the same on every run: the
// generator is std::mt19937 (whose sequence the standard fixes) seeded by the
// target's name, and only its raw numbers are used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/harness/sanitizer.h"
#include "tests/harness/temp_dir.h"

// Each target's LLVMFuzzerTestOneInput, compiled under a name of its own
// (tests/CMakeLists.txt), listed in fuzz_targets.inc as FUZZ_TARGET(name).
#define FUZZ_TARGET(name) extern "C" int fuzz_entry_##name(const uint8_t* data, size_t size);
#include "fuzz_targets.inc"
#undef FUZZ_TARGET

namespace dbfpeek::testing {
namespace {

struct Target {
  const char* name;
  int (*entry)(const uint8_t* data, size_t size);
};

void PrintTo(const Target& target, std::ostream* out) {
  *out << target.name;
}

const Target targets[] = {
#define FUZZ_TARGET(name) {#name, fuzz_entry_##name},
#include "fuzz_targets.inc"
#undef FUZZ_TARGET
};

constexpr int inputs_per_target = address_sanitizer ? 2000 : 20000;

uint32_t seed_of(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

std::vector<std::string> corpus_of(const std::string& name) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(DBFPEEK_SOURCE_DIR) / "tests/fuzz/corpus" / name))
    paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> corpus;
  for (const auto& path : paths) corpus.push_back(read_file(path));
  return corpus;
}

// A corpus input (now and then none) after one to four edits: a byte
// changed, bytes put in, bytes taken out, the rest cut off.
std::string edited(std::mt19937& rng, const std::vector<std::string>& corpus) {
  std::string s = rng() % 8 == 0 ? std::string() : corpus[rng() % corpus.size()];
  for (uint32_t edits = 1 + rng() % 4; edits > 0; --edits) {
    const size_t at = rng() % (s.size() + 1);
    switch (rng() % 4) {
      case 0:
        if (at < s.size()) s[at] = static_cast<char>(rng());
        break;
      case 1:
        for (uint32_t n = 1 + rng() % 16; n > 0; --n) s.insert(at, 1, static_cast<char>(rng()));
        break;
      case 2:
        s.erase(at, rng() % 8);
        break;
      case 3:
        s.resize(at);
        break;
    }
  }
  return s;
}

class FuzzTarget : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzTarget, HoldsItsPropertiesOnEditedCorpusInputs) {
  const Target& target = GetParam();
  const std::vector<std::string> corpus = corpus_of(target.name);
  ASSERT_FALSE(corpus.empty()) << target.name;
  std::mt19937 rng(seed_of(target.name));
  for (int i = 0; i < inputs_per_target; ++i) {
    const std::string input = edited(rng, corpus);
    try {
      target.entry(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    } catch (const fuzz::CheckFailed& failed) {
      const std::filesystem::path kept =
          std::filesystem::current_path() / ("fuzz-" + std::string(target.name) + "-failed");
      std::ofstream(kept, std::ios::binary) << input;
      FAIL() << target.name << ", input " << i << ": " << failed.what() << "; the input is " << kept
             << " (build-fuzz/fuzz_" << target.name << " runs it)";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzTarget, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace dbfpeek::testing
