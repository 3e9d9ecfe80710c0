// Work killed at its n-th write (host/testing/killed_writer.h).
#include "host/testing/killed_writer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/db/write_observer.h"

namespace host::testing {
namespace {

struct Countdown {
  int left;  // 0: never kill
  int seen = 0;
};

void KillWhenDue(db::WriteKind, std::string_view, void* context) {
  auto* c = static_cast<Countdown*>(context);
  ++c->seen;
  if (c->left > 0 && --c->left == 0) ::kill(::getpid(), SIGKILL);
}

// Forks and runs `work` in the child with a countdown of `n`. The child
// sends the number of writes it saw through a pipe when work succeeds.
// Answers that number, -2 when the child was killed, -1 on any failure.
int RunChild(int n, const std::function<bool()>& work) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(pipe_fds[0]);
    Countdown countdown{n};
    db::SetWriteObserver(KillWhenDue, &countdown);
    const bool ok = work();
    db::SetWriteObserver(nullptr);
    if (ok) (void)!::write(pipe_fds[1], &countdown.seen, sizeof countdown.seen);
    ::_exit(ok ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  int seen = -1;
  const bool sent = ::read(pipe_fds[0], &seen, sizeof seen) == sizeof seen;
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

}  // namespace host::testing
