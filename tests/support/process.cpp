/*
 * Runs child programs by fork and exec, with their streams redirected to files. run_program()
 * waits for the child and reads its output back from a scratch folder, while start_program()
 * returns the process id at once and leaves the waiting to the caller.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

namespace pc::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("pellacourt-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
}

TempDir::~TempDir() {
    // The error-code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
}

namespace {

int spawn(const std::vector<std::string>& args, const char* out_path, const char* err_path) {
    pid_t pid = fork();
    // The parent returns here; the rest runs in the child.
    if (pid != 0) return pid;
    int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv() failed; run_program() then reports 127.
    _exit(127);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

RunResult run_program(const std::vector<std::string>& args) {
    TempDir dir;
    fs::path out = dir.path / "out", err = dir.path / "err";
    int pid = spawn(args, out.c_str(), err.c_str());
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    // A child killed by signal 9 is reported as 137, that is 128 + 9.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

int start_program(const std::vector<std::string>& args) { return spawn(args, "/dev/null", "/dev/null"); }

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace pc::test
