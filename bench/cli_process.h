#pragma once
// korvalis8-cli of this build as a child process, for the benchmarks that time it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kvl::bench {

// Runs korvalis8-cli with the configuration folder `cfg`; its exit status (-1: did not run).
// What it prints on standard output goes to `out` when given, else away; standard error always
// goes away.
inline int run_cli(const std::string& cfg, const std::vector<std::string>& args, std::string* out = nullptr) {
  std::fflush(stdout);  // the child must not write this process's pending output again
  std::fflush(stderr);
  int pipe_fd[2] = {-1, -1};
  if (out && pipe(pipe_fd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    if (out) {
      dup2(pipe_fd[1], 1);
      close(pipe_fd[0]);
      close(pipe_fd[1]);
    } else if (!std::freopen("/dev/null", "w", stdout)) {
      _exit(127);
    }
    if (!std::freopen("/dev/null", "w", stderr)) _exit(127);
    static const std::string bin = KVL_BUILD_DIR "/src/cli/korvalis8-cli";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(bin.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  if (out) {
    close(pipe_fd[1]);
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(pipe_fd[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<std::size_t>(n));
    close(pipe_fd[0]);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kvl::bench
