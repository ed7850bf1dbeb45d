// A redirected standard input shared with whatever reads it next, and the
// writes to a redirected standard output. Programs run in turn on one input
// ({ dbfpeek a; dbfpeek b; } < keys) each take their own keys, whatever ends
// the first: from a file, which is read ahead, the offset is moved back to
// just after the last key taken, even at a signal's death; from a pipe only
// the keys taken are read. What is shown is written out when a key wait
// would sleep, so a driver over pipes sees each question before it answers,
// and keys that are already there cost no write each.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/output_stream.h"
#include "services/files/texts.h"
#include "tests/harness/child_process.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/program_dir.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

constexpr int generous_ms = 20000;

const std::string list_question(texts::list_records_prompt);
const std::string continue_question(texts::continue_prompt);
const std::string number_question = "Record Number? ";

// A table of `count` records in the sales layout, each with its own name.
std::string many_sales(int count) {
  TableSpec t = sales();
  t.records.clear();
  for (int i = 1; i <= count; ++i) {
    t.records.push_back(sales_record("Customer " + std::to_string(i), " 12.50", 'T'));
  }
  return build_table(t);
}

class SharedInput : public ProgramInDir {
 protected:
  void SetUp() override {
    dir.write("SALES.DBF", build_table(sales()));
    ProgramInDir::SetUp();
  }

  int open_in(const std::string& name) {
    const int fd = ::open(dir.path(name).c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    return fd;
  }
  int file_holding(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    return open_in(name);
  }
  int open_out(const std::string& name) {
    const int fd = ::open(dir.path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    return fd;
  }
  // One run on the input descriptor, its output into the file `out`; the
  // wait status.
  int run(const std::vector<std::string>& args, int in_fd, const std::string& out) {
    const int out_fd = open_out(out);
    const int status = run_with_descriptors(args, in_fd, out_fd, generous_ms);
    ::close(out_fd);
    return status;
  }
  // The run alone, with exactly `keys` as its input.
  int run_alone(const std::vector<std::string>& args, const std::string& keys,
                const std::string& out) {
    dir.write("alone.keys", keys);
    const int in = open_in("alone.keys");
    const int status = run(args, in, out);
    ::close(in);
    return status;
  }
  // The reading end of a pipe that holds the bytes and has no writer left;
  // -1 when the pipe cannot be made.
  static int pipe_holding(const std::string& bytes) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const bool written =
        ::write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fds[1]);
    if (written) return fds[0];
    ::close(fds[0]);
    return -1;
  }
  // The input's unread bytes.
  static std::string rest_of(int fd) {
    std::string rest;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) rest.append(buffer, static_cast<size_t>(n));
    return rest;
  }
};

// --- Programs in turn on one input ------------------------------------------

TEST_F(SharedInput, EachProgramInTurnTakesItsOwnKeys) {
  struct Case {
    const char* end;
    std::vector<std::string> first_args;
    std::string first_keys;
    std::vector<std::string> second_args;
    std::string second_keys;
  };
  const Case cases[] = {
      {"N at a record", {"sales"}, "yn", {"sales"}, "yyn"},
      {"the key after the last record", {"sales"}, "yyy ", {"sales"}, "n"},
      {"G and a typed number", {"sales"}, "yg3\rn", {"sales"}, "yn"},
      {"the trap after a typed name", {}, "nosuch\r", {"sales"}, "n"},
      {"the break in a typed answer", {"sales"}, "yg1\x03", {}, "sales\rn"},
  };
  const std::string after = "REST OF THE INPUT";
  for (const bool from_pipe : {false, true}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.end) + (from_pipe ? " (pipe)" : " (file)");
      const int first_alone = run_alone(c.first_args, c.first_keys, "first.alone");
      const int second_alone = run_alone(c.second_args, c.second_keys, "second.alone");

      const std::string keys = c.first_keys + c.second_keys + after;
      // Through a pipe every key is waiting before the first program starts.
      const int in = from_pipe ? pipe_holding(keys) : file_holding("shared.keys", keys);
      ASSERT_GE(in, 0) << what;
      EXPECT_EQ(run(c.first_args, in, "first"), first_alone) << what;
      EXPECT_EQ(run(c.second_args, in, "second"), second_alone) << what;
      EXPECT_EQ(rest_of(in), after) << what;
      ::close(in);
      EXPECT_EQ(read_file(dir.path("first")), read_file(dir.path("first.alone"))) << what;
      EXPECT_EQ(read_file(dir.path("second")), read_file(dir.path("second.alone"))) << what;
    }
  }
}

// A program ended by a signal while it prints gives back the keys of a file
// it has read ahead but not taken. Standard output is a pipe that nobody
// reads, so the program stops in its first write, the one of a full output
// block: the keys taken by then are those whose questions end inside that
// block.
class SignalDeath : public SharedInput, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDeath, GivesBackTheKeysNotTaken) {
  const int sig = GetParam();
  dir.write("SALES.DBF", many_sales(3000));
  const std::string keys(3000, 'y');  // read ahead in one block
  dir.write("keys", keys);

  // The calm run shows which questions end inside the first block.
  const int calm_in = open_in("keys");
  ASSERT_EQ(run({"sales"}, calm_in, "calm"), 0);
  ::close(calm_in);
  const std::string calm = read_file(dir.path("calm"));
  const size_t block = platform::OutputStream::block_size;
  ASSERT_GT(calm.size(), block);
  off_t taken = 0;
  for (const std::string* question : {&list_question, &continue_question}) {
    for (size_t at = calm.find(*question); at != std::string::npos;
         at = calm.find(*question, at + 1)) {
      // The block fills, and is written out, before the question's key is
      // taken when the question ends it.
      if (at + question->size() < block) ++taken;
    }
  }
  ASSERT_GT(taken, 1);

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_GT(::fcntl(out[1], F_SETPIPE_SZ, 4096), 0);
  const int capacity = ::fcntl(out[1], F_GETPIPE_SZ);
  const int in = open_in("keys");
  const pid_t pid = start_with_descriptors({"sales"}, in, out[1]);
  ::close(out[1]);
  // Asleep with the pipe full: in the write of the first block.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(generous_ms);
  int waiting = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::ioctl(out[0], FIONREAD, &waiting) == 0 && waiting >= capacity &&
        process_state(pid) == 'S') {
      break;
    }
    // Waiting for the child to block in its write, checked every few
    // milliseconds.
    usleep(2000);
  }
  ASSERT_GE(waiting, capacity) << "the program never filled its output";
  ASSERT_EQ(::kill(pid, sig), 0);
  const int status = wait_for_end(pid, generous_ms);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), sig);
  EXPECT_EQ(::lseek(in, 0, SEEK_CUR), taken);
  EXPECT_EQ(rest_of(in), keys.substr(static_cast<size_t>(taken)));
  ::close(in);
  ::close(out[0]);
}

INSTANTIATE_TEST_SUITE_P(Ending, SignalDeath, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param);
                         });

// --- When output is written out ---------------------------------------------

// Standard output is a packet socket: each write of the program arrives as
// one message, so the messages are its writes.
class PacketOutput {
 public:
  PacketOutput() {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets_), 0);
    const int room = 4 * static_cast<int>(platform::OutputStream::block_size);
    ::setsockopt(sockets_[0], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    ::setsockopt(sockets_[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  }
  ~PacketOutput() {
    for (int fd : sockets_) {
      if (fd >= 0) ::close(fd);
    }
  }
  PacketOutput(const PacketOutput&) = delete;
  PacketOutput& operator=(const PacketOutput&) = delete;

  // The program on this output; the test keeps no writing end, so the
  // output ends with the program.
  pid_t start(const std::vector<std::string>& args, int in_fd) {
    const pid_t pid = start_with_descriptors(args, in_fd, sockets_[1]);
    ::close(sockets_[1]);
    sockets_[1] = -1;
    return pid;
  }
  // The next write of the program; empty when its output has ended (or
  // nothing came in time).
  std::string next_write() {
    pollfd readable{sockets_[0], POLLIN, 0};
    if (::poll(&readable, 1, generous_ms) <= 0) return {};
    std::string message(2 * platform::OutputStream::block_size, '\0');
    const ssize_t n = ::recv(sockets_[0], message.data(), message.size(), 0);
    message.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return message;
  }
  std::vector<std::string> all_writes() {
    std::vector<std::string> writes;
    for (std::string w = next_write(); !w.empty(); w = next_write()) writes.push_back(w);
    return writes;
  }

 private:
  int sockets_[2] = {-1, -1};
};

using Writes = SharedInput;

TEST_F(Writes, KeysAlreadyThereCostNoWriteEach) {
  // The whole run is shorter than one output block: one write at the end.
  const std::string keys = "yyg1\ryyy ";
  for (const bool from_pipe : {false, true}) {
    SCOPED_TRACE(from_pipe ? "keys through a pipe" : "keys from a file");
    const int alone = run_alone({"sales"}, keys, "alone");
    const int in = from_pipe ? pipe_holding(keys) : open_in("alone.keys");
    ASSERT_GE(in, 0);
    PacketOutput output;
    const pid_t pid = output.start({"sales"}, in);
    const std::vector<std::string> writes = output.all_writes();
    EXPECT_EQ(wait_for_end(pid, generous_ms), alone);
    ::close(in);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], read_file(dir.path("alone")));
  }
}

TEST_F(Writes, ALongRunWritesWholeBlocks) {
  dir.write("SALES.DBF", many_sales(1000));
  const std::string keys = std::string(1000, 'y') + " ";
  const int alone = run_alone({"sales"}, keys, "alone");
  const std::string expected = read_file(dir.path("alone"));
  const size_t block = platform::OutputStream::block_size;
  ASSERT_GT(expected.size(), 2 * block);
  const int in = open_in("alone.keys");
  PacketOutput output;
  const pid_t pid = output.start({"sales"}, in);
  const std::vector<std::string> writes = output.all_writes();
  EXPECT_EQ(wait_for_end(pid, generous_ms), alone);
  ::close(in);
  std::string joined;
  for (size_t i = 0; i < writes.size(); ++i) {
    if (i + 1 < writes.size()) {
      EXPECT_EQ(writes[i].size(), block) << "write " << i;
    }
    joined += writes[i];
  }
  EXPECT_EQ(writes.size(), (expected.size() + block - 1) / block);
  EXPECT_EQ(joined, expected);
}

TEST_F(Writes, ADriverOverPipesSeesEachQuestionBeforeItAnswers) {
  // The driver answers only what it has seen: without the write at each wait
  // the run would stand still.
  int keys[2];
  ASSERT_EQ(::pipe(keys), 0);
  PacketOutput output;
  const pid_t pid = output.start({"sales"}, keys[0]);
  ::close(keys[0]);
  struct Step {
    const std::string* question;
    const char* answer;
  };
  for (const Step& step : {Step{&list_question, "y"}, Step{&continue_question, "g"},
                           Step{&number_question, "2\r"}, Step{&continue_question, "n"}}) {
    const std::string w = output.next_write();
    ASSERT_GE(w.size(), step.question->size()) << "no question before " << step.answer;
    EXPECT_EQ(w.substr(w.size() - step.question->size()), *step.question);
    const size_t n = std::char_traits<char>::length(step.answer);
    ASSERT_EQ(::write(keys[1], step.answer, n), static_cast<ssize_t>(n));
  }
  ::close(keys[1]);
  const int status = wait_for_end(pid, generous_ms);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace dbfpeek::testing
