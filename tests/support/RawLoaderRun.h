#pragma once
// The built V72CmdLoader run with raw argument and environment bytes (QProcess would re-encode
// them), its standard output and error collected; a run that stays silent for 30 s is killed,
// which fails the caller within that time instead of at ctest's limit.

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <QByteArray>

struct Outcome {
  int status;   // -1 when it had to be killed
  QByteArray out;
  QByteArray err;
};

// Runs the loader with `args` as they are; killed after 30 s without output, which fails the caller.
// `wrapper`, when given, runs instead and is handed the loader (setpriv, to run it as a user).
inline Outcome RunLoader(const std::vector<QByteArray>& args, const std::vector<QByteArray>& env,
                         const QByteArray& wrapper = {}) {
  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return {-2, {}, {}};
  const QByteArray program = wrapper.isEmpty() ? QByteArray(V72_TEST_BIN_DIR "/V72CmdLoader") : wrapper;
  std::vector<char*> argv{const_cast<char*>(program.constData())};
  for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const QByteArray& e : env) envp.push_back(const_cast<char*>(e.constData()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  Outcome r{-1, {}, {}};
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  for (int waited = 0; open > 0 && waited < 300;) {
    if (::poll(fds, 2, 100) == 0) {
      ++waited;
      continue;
    }
    for (pollfd& f : fds) {
      if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(f.fd);
        f.fd = -1;
        --open;
      } else {
        (f.fd == fds[0].fd ? r.out : r.err).append(buffer, n);
      }
    }
  }
  int status = 0;
  if (open > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    for (pollfd& f : fds)
      if (f.fd >= 0) ::close(f.fd);
    return r;
  }
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}
