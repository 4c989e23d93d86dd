// Helpers for tests that run one of the project's programs: run it without a shell, read what
// it wrote, and name scratch files that parallel test runs do not share.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kd::test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A file name in the temporary folder, unique to this process: prefix-pid-name.
inline std::string TempPath(const std::string& prefix, const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/" + prefix + "-" +
         std::to_string(getpid()) + "-" + name;
}

// Runs program with args (no shell), standard output to /dev/null and standard error to
// errFile. The exit status, or -1 when it did not exit normally.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& errFile) {
  std::string tool = program;
  std::vector<std::string> copy = args;
  std::vector<char*> argv{tool.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace kd::test
