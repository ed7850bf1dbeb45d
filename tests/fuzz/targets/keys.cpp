// The key decoder on arbitrary terminal bytes, fed whole, one byte at a time
// and in pieces whose sizes the input chooses: the keys must be the same
// however the bytes are split, as long as no lone ESC times out in between
// (the decoder is told of the timeout only at the end). Told that every
// piece came late (as keystrokes apart), it still gives at most one key a
// byte and holds nothing after the end.
//
// Input: a byte holding n (0 to 15) and, in its top bit, whether the
// terminal sends UTF-8; n piece sizes; the terminal bytes.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace dbfpeek::fuzz {
namespace {

using platform::Key;

std::vector<Key> drain(platform::KeyDecoder& decoder, std::vector<Key> keys) {
  while (auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

std::vector<Key> decode_in_pieces(const std::string& bytes, const std::vector<size_t>& sizes,
                                  bool utf8, bool pieces_late = false) {
  platform::KeyDecoder decoder(utf8);
  std::vector<Key> keys;
  size_t at = 0;
  for (size_t i = 0; at < bytes.size(); ++i) {
    const size_t n = sizes.empty() ? bytes.size() : sizes[i % sizes.size()];
    if (pieces_late) decoder.held_bytes_waited();
    decoder.feed(std::string_view(bytes).substr(at, n));
    at += n;
    keys = drain(decoder, std::move(keys));
  }
  decoder.resolve();
  keys = drain(decoder, std::move(keys));
  FUZZ_CHECK(!decoder.waiting_for_more());
  return keys;
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek::fuzz;
  InputReader in(data, size);
  const uint8_t first = in.byte();
  const bool utf8 = first & 0x80;
  std::vector<size_t> sizes;
  for (int n = first % 16; n > 0; --n) sizes.push_back(1 + in.byte() % 80);
  const std::string bytes = in.rest();

  const auto whole = decode_in_pieces(bytes, {}, utf8);
  FUZZ_CHECK(decode_in_pieces(bytes, {1}, utf8) == whole);
  FUZZ_CHECK(sizes.empty() || decode_in_pieces(bytes, sizes, utf8) == whole);
  // Every byte gives at most one key.
  FUZZ_CHECK(whole.size() <= bytes.size());
  FUZZ_CHECK(decode_in_pieces(bytes, {1}, utf8, true).size() <= bytes.size());
  return 0;
}
