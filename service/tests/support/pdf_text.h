#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "service_process.h"

namespace service_test {

// The text poppler's pdftotext reads from a PDF's bytes, pages separated by form feeds.
inline std::string pdf_text(const std::string& pdf) {
    TempDir dir;
    const auto path = dir.path() / "report.pdf";
    std::ofstream(path, std::ios::binary) << pdf;
    std::string text;
    FILE* pipe = popen(("pdftotext -enc UTF-8 '" + path.string() + "' -").c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
    return text;
}

}  // namespace service_test
