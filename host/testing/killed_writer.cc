// Work killed at its n-th write (host/testing/killed_writer.h).
#include "host/testing/killed_writer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "host/db/write_observer.h"

namespace host::testing {
namespace {

struct Countdown {
  int left;  // 0: never kill
  int seen = 0;
  std::optional<db::WriteKind> kind = std::nullopt;  // the kind whose numbers are noted
  std::vector<int> of_kind = {};
};

void KillWhenDue(db::WriteKind kind, std::string_view, void* context) {
  auto* c = static_cast<Countdown*>(context);
  ++c->seen;
  if (c->kind == kind) c->of_kind.push_back(c->seen);
  if (c->left > 0 && --c->left == 0) ::kill(::getpid(), SIGKILL);
}

// Forks and runs `work` in the child with a countdown of `n`. The child
// sends the number of writes it saw through a pipe when work succeeds, then
// (with `kind`) how many of them were of that kind and their numbers.
// Answers that number, -2 when the child was killed, -1 on any failure.
int RunChild(int n, const std::function<bool()>& work,
             std::optional<db::WriteKind> kind = std::nullopt, std::vector<int>* of_kind = nullptr) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(pipe_fds[0]);
    Countdown countdown{n};
    countdown.kind = kind;
    db::SetWriteObserver(KillWhenDue, &countdown);
    const bool ok = work();
    db::SetWriteObserver(nullptr);
    if (ok) {
      (void)!::write(pipe_fds[1], &countdown.seen, sizeof countdown.seen);
      const int count = static_cast<int>(countdown.of_kind.size());
      (void)!::write(pipe_fds[1], &count, sizeof count);
      for (int number : countdown.of_kind) (void)!::write(pipe_fds[1], &number, sizeof number);
    }
    ::_exit(ok ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  int seen = -1;
  bool sent = ::read(pipe_fds[0], &seen, sizeof seen) == sizeof seen;
  int count = 0;
  sent = sent && ::read(pipe_fds[0], &count, sizeof count) == sizeof count;
  for (int i = 0, number = 0; sent && i < count; ++i) {
    sent = ::read(pipe_fds[0], &number, sizeof number) == sizeof number;
    if (sent && of_kind != nullptr) of_kind->push_back(number);
  }
  ::close(pipe_fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL ? -2 : -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && sent ? seen : -1;
}

}  // namespace

KilledOutcome RunKilledAtWrite(int n, const std::function<bool()>& work) {
  const int r = RunChild(n, work);
  return r == -2 ? KilledOutcome::kKilled : r >= 0 ? KilledOutcome::kFinished
                                                   : KilledOutcome::kFailed;
}

int CountWrites(const std::function<bool()>& work) {
  const int r = RunChild(0, work);
  return r >= 0 ? r : -1;
}

std::vector<int> WritesOfKind(const std::function<bool()>& work, db::WriteKind kind) {
  std::vector<int> numbers;
  if (RunChild(0, work, kind, &numbers) < 0) numbers.clear();
  return numbers;
}

}  // namespace host::testing
