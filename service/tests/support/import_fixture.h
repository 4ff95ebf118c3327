/*
 * Lets a test write input files into a temporary folder and run the service's import command over
 * them.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "service_process.h"

namespace service_test {

// Binary mode keeps line endings exactly as the test wrote them.
inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A temporary database and the files to import into it with the service's import command.
class ImportFixture : public ::testing::Test {
  protected:
    TempDir dir;
    // Built from dir, so it must be declared after it.
    std::filesystem::path database = dir.path() / "service.db";

    // Files are passed in the given order, after a fixed --today. Returns the exit status, or -1
    // if the command was killed.
    int import(const std::vector<std::filesystem::path>& files, std::string* output = nullptr) {
        std::vector<std::string> args = {"import", "--database", database.string(), "--today",
                                         "20250101"};
        for (const auto& file : files) args.push_back(file.string());
        return run_service_command(args, output);
    }
    std::filesystem::path file(const std::string& name, const std::string& text) {
        write_file(dir.path() / name, text);
        return dir.path() / name;
    }
};

}  // namespace service_test
