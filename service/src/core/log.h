#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Structured log lines on standard error: time, level, event, then key=value fields. Info lines
// are buffered briefly; warnings and errors are written at once.
namespace logs {

struct Field {
    std::string_view key;
    std::string value;
};

void info(std::string_view event, std::initializer_list<Field> fields = {});
void warn(std::string_view event, std::initializer_list<Field> fields = {});
void error(std::string_view event, std::initializer_list<Field> fields = {});

// Writes the info lines still buffered (they otherwise wait up to a tenth of a second).
void flush();

// Quiet mode keeps warnings and errors only (used by the import command's progress output).
void set_quiet(bool quiet);

}  // namespace logs
