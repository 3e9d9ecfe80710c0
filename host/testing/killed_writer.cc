// Work killed at its n-th write (host/testing/killed_writer.h).
#include "host/testing/killed_writer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host/db/write_observer.h"

namespace host::testing {
namespace {

struct Countdown {
  int left;  // 0: never kill
  int seen = 0;
  bool logged = false;  // the writes are noted in `log`
  std::vector<Write> log = {};
};

// Runs in the child for each observed write. The write that takes left from 1 to 0 is the last
// one: with n = 3 the third call kills. SIGKILL cannot be caught, so no destructor or exit handler
// tidies up after it.
void KillWhenDue(db::WriteKind kind, std::string_view table, void* context) {
  auto* c = static_cast<Countdown*>(context);
  ++c->seen;
  if (c->logged) c->log.push_back({kind, std::string(table)});
  if (c->left > 0 && --c->left == 0) ::kill(::getpid(), SIGKILL);
}

// All `size` bytes at `p` through `io` (::read or ::write) on `fd`.
template <typename Io, typename Byte>
bool Whole(Io io, int fd, Byte* p, std::size_t size) {
  // A pipe may take or give fewer bytes than asked, so the rest is tried again. End of file counts
  // as failure; size 0 succeeds without a call, as an empty table name needs.
  while (size > 0) {
    const ssize_t n = io(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
bool WriteAll(int fd, const void* data, std::size_t size) {
  return Whole(::write, fd, static_cast<const char*>(data), size);
}
bool ReadAll(int fd, void* data, std::size_t size) {
  return Whole(::read, fd, static_cast<char*>(data), size);
}

// Forks and runs `work` in the child with a countdown of `n`. The child
// sends the number of writes it saw through a pipe when work succeeds, then
// (with `log`) each write's kind and table. Answers that number, -2 when
// the child was killed, -1 on any failure.
int RunChild(int n, const std::function<bool()>& work, std::vector<Write>* log = nullptr) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(pipe_fds[0]);
    Countdown countdown{n};
    countdown.logged = log != nullptr;
    // Set after the fork, so the parent's writes are not counted. The observer points into this
    // frame and is taken off before the results are sent.
    db::SetWriteObserver(KillWhenDue, &countdown);
    const bool ok = work();
    db::SetWriteObserver(nullptr);
    bool sent = ok && WriteAll(pipe_fds[1], &countdown.seen, sizeof countdown.seen);
    for (const Write& w : countdown.log) {
      const int kind = static_cast<int>(w.kind), size = static_cast<int>(w.table.size());
      sent = sent && WriteAll(pipe_fds[1], &kind, sizeof kind) &&
             WriteAll(pipe_fds[1], &size, sizeof size) &&
             WriteAll(pipe_fds[1], w.table.data(), w.table.size());
    }
    ::_exit(ok && sent ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  // The child may fill the pipe before it ends: read before waiting.
  int seen = -1;
  // Fails at end of file when the child died or its work failed before sending. That end arrives
  // because the parent has closed its own write end.
  bool sent = ReadAll(pipe_fds[0], &seen, sizeof seen);
  // KillWhenDue raises seen and extends the log together, so seen is also the number of records to
  // read.
  for (int i = 0; sent && log != nullptr && i < seen; ++i) {
    int kind = 0, size = 0;
    sent = ReadAll(pipe_fds[0], &kind, sizeof kind) && ReadAll(pipe_fds[0], &size, sizeof size);
    std::string table(sent ? static_cast<std::size_t>(size) : 0, '\0');
    sent = sent && ReadAll(pipe_fds[0], table.data(), table.size());
    if (sent) log->push_back({static_cast<db::WriteKind>(kind), std::move(table)});
  }
  ::close(pipe_fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL ? -2 : -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && sent ? seen : -1;
}

}  // namespace

// An n beyond the last write finishes: for work of 5 writes, 1 to 5 kill and 6 answers kFinished.
KilledOutcome RunKilledAtWrite(int n, const std::function<bool()>& work) {
  const int r = RunChild(n, work);
  return r == -2 ? KilledOutcome::kKilled : r >= 0 ? KilledOutcome::kFinished
                                                   : KilledOutcome::kFailed;
}

int CountWrites(const std::function<bool()>& work) {
  const int r = RunChild(0, work);
  return r >= 0 ? r : -1;
}

std::vector<Write> WriteLog(const std::function<bool()>& work) {
  std::vector<Write> log;
  // A failed run drops the records already read, so its answer looks like that of work without
  // writes.
  if (RunChild(0, work, &log) < 0) log.clear();
  return log;
}

// Numbers count from 1, as RunKilledAtWrite takes them: a log of kinds A, B, A asked for A gives 1
// and 3.
std::vector<int> WritesOfKind(const std::function<bool()>& work, db::WriteKind kind) {
  std::vector<int> numbers;
  const std::vector<Write> log = WriteLog(work);
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i].kind == kind) numbers.push_back(static_cast<int>(i) + 1);
  return numbers;
}

pid_t HoldInAnotherProcess(const std::function<bool()>& hold) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(ready[0]);
    const char held = hold() ? '1' : '0';
    (void)!::write(ready[1], &held, 1);
    // pause returns after a handled signal, hence the loop; the child stays until EndHolder kills
    // it.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char held = 0;
  const bool answered = ::read(ready[0], &held, 1) == 1;
  ::close(ready[0]);
  if (answered && held == '1') return child;
  // The child pauses even when hold failed, so it has to be killed and reaped here.
  EndHolder(child);
  return -1;
}

// Takes a pid that HoldInAnotherProcess answered, not its -1: kill reads -1 as every process the
// caller may signal.
bool EndHolder(pid_t holder) {
  ::kill(holder, SIGKILL);
  int status = 0;
  return ::waitpid(holder, &status, 0) == holder && WIFSIGNALED(status);
}

bool FreedAfterKill(const std::function<bool()>& freed) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Tests first and sleeps after, so an already free resource costs no wait; at most about 400
  // tries fit (20 s / 50 ms).
  while (!freed()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace host::testing
