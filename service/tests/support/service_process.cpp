/*
 * Runs the service binary as a child process, either as a server that lives as long as its
 * ServiceProcess or as a command run to its end. Both start through spawn, which sends the child's
 * output to a file that error messages and callers read back. A positive pid_ means a child that
 * still has to be reaped; stopping or killing it resets pid_ to -1, so a second call or the
 * destructor does nothing more.
 */
#include "service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace service_test {

namespace fs = std::filesystem;

namespace {

pid_t spawn(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<char*> argv;
    std::string binary = SERVICE_BINARY;
    argv.push_back(binary.data());
    // execv wants mutable, null-terminated pointers, so the strings are copied and the copies stay
    // alive until the fork.
    std::vector<std::string> copy = args;
    for (auto& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output
        // inherited from the test process.
        _exit(127);
    }
    return pid;
}

// Polls so that the wait can be bounded. Returns the exit code, or -1 when a signal ended the
// child or the limit passed.
int wait_for(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // Reaps the killed child so that no zombie is left.
    waitpid(pid, &status, 0);
    return -1;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TempDir::TempDir() {
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("service-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // The error code form keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ServiceProcess::ServiceProcess(const fs::path& database, std::vector<std::string> extra_flags) {
    const fs::path port_file = database.string() + ".port";
    log_ = database.string() + ".log";
    // A port file left by an earlier run on the same database would be taken for this one's.
    fs::remove(port_file);
    // Port 0 lets the system pick a free port, which is then read from the port file.
    std::vector<std::string> args = {
        "serve",       "--database",       database.string(), "--listen", "127.0.0.1:0",
        "--port-file", port_file.string(), "--threads",       "2"};
    args.insert(args.end(), extra_flags.begin(), extra_flags.end());
    pid_ = spawn(args, log_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(port_file)) {
            port_ = static_cast<unsigned short>(std::stoi(read_all(port_file)));
            return;
        }
        int status = 0;
        // Reports an early exit at once, with the log, instead of waiting out the 60 seconds.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("service exited at start:\n" + read_all(log_));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The destructor does not run when a constructor throws, so the child must be ended here.
    kill_hard();
    throw std::runtime_error("service did not start:\n" + read_all(log_));
}

ServiceProcess::~ServiceProcess() {
    if (pid_ > 0) stop();
}

int ServiceProcess::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    const int status = wait_for(pid_, std::chrono::seconds(20));
    pid_ = -1;
    return status;
}

void ServiceProcess::kill_hard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

int run_service_command(const std::vector<std::string>& args, std::string* output) {
    TempDir scratch;
    const fs::path out = scratch.path() / "output.txt";
    const pid_t pid = spawn(args, out);
    const int status = wait_for(pid, std::chrono::seconds(300));
    // Read before scratch goes out of scope and takes the file with it.
    if (output) *output = read_all(out);
    return status;
}

fs::path shared_data_dir() { return fs::path(SHARED_DATA_DIR); }

bool shared_data_present() {
    return fs::exists(shared_data_dir() / "a-share-daily" / "sz000001.csv");
}

}  // namespace service_test
