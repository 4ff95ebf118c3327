#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace service_test {

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The real service binary on an ephemeral loopback port with its own database.
class ServiceProcess {
  public:
    // Extra flags come after the test's own (database, listen address, port file).
    ServiceProcess(const std::filesystem::path& database,
                   std::vector<std::string> extra_flags = {"--no-demo"});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    unsigned short port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // SIGTERM and wait; returns the exit status (or -1).
    int stop();
    void kill_hard();  // SIGKILL, as a crash would
    const std::filesystem::path& log_path() const { return log_; }

  private:
    pid_t pid_ = -1;
    unsigned short port_ = 0;
    std::filesystem::path log_;
};

// Runs the service binary to completion (for the import command); returns its exit status.
int run_service_command(const std::vector<std::string>& args, std::string* output = nullptr);

std::filesystem::path shared_data_dir();
bool shared_data_present();

}  // namespace service_test
