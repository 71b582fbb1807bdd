/*
 * Lets tests check their output with external PDF programs. Bytes are written to a temporary file,
 * a command runs on it through the shell, and its printed text is split into fields or rows that
 * tests can compare. The parsers do not look at the exit status, so a failed command shows up as
 * missing entries.
 */
#pragma once

// Runs the real PDF tools (qpdf, poppler) on files the tests write.
#include <sys/wait.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::pdf::testing {

struct ToolResult {
    // Stays -1 if the command could not be started or did not exit normally, for example when a
    // signal ended it.
    int status = -1;
    std::string output;  // standard output and standard error together
};

inline ToolResult run_tool(const std::string& command) {
    ToolResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    // Reads to the end of the output before closing, so the command is not cut off while still
    // writing. Closing then waits for it and yields its status.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A file in the test's own temporary directory, named after the test.
inline std::filesystem::path write_temp_pdf(const std::vector<std::uint8_t>& bytes,
                                            const std::string& stem) {
    // Needs a running test, since the directory is named after it; outside one there is no test
    // info. The same stem in the same test overwrites the earlier file.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string("pdf-core-") + info->test_suite_name() + "-" + info->name());
    std::filesystem::create_directories(dir);
    const auto path = dir / (stem + ".pdf");
    // The stream is closed when the function returns, so the data is written out before a caller
    // starts a tool on the path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string quoted(const std::filesystem::path& path) {
    // Keeps the shell from splitting or expanding the path, provided it has no single quote of its
    // own.
    return "'" + path.string() + "'";
}

// pdfinfo's "Key: value" lines.
inline std::map<std::string, std::string> pdfinfo_fields(const std::filesystem::path& path) {
    std::map<std::string, std::string> fields;
    const auto shown = run_tool("pdfinfo " + quoted(path));
    std::size_t at = 0;
    while (at < shown.output.size()) {
        std::size_t end = shown.output.find('\n', at);
        if (end == std::string::npos) end = shown.output.size();
        const std::string line = shown.output.substr(at, end - at);
        // Splits at the first colon, so a value such as a time keeps its own colons. Lines without
        // a colon are skipped, and a repeated key keeps its last value.
        if (const auto colon = line.find(':'); colon != std::string::npos) {
            const auto value = line.find_first_not_of(' ', colon + 1);
            fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
        }
        at = end + 1;
    }
    return fields;
}

struct FontRow {
    std::string name, type, encoding;
    bool embedded = false, subset = false, unicode = false;
};

// pdffonts' table: name, type (maybe two words), encoding, emb, sub, uni, object, id.
inline std::vector<FontRow> pdffonts_rows(const std::filesystem::path& path) {
    const auto shown = run_tool("pdffonts " + quoted(path));
    std::vector<FontRow> rows;
    std::istringstream in(shown.output);
    std::string line;
    int skipped = 0;
    while (std::getline(in, line)) {
        // The first two lines are the column titles and the dashes below them.
        if (skipped++ < 2 || line.empty()) continue;
        std::vector<std::string> words;
        std::istringstream ws(line);
        for (std::string w; ws >> w;) words.push_back(w);
        if (words.size() < 8) continue;
        const std::size_t n = words.size();
        FontRow row;
        row.name = words[0];
        // The type is what remains between the name and the last six words. With 9 words it takes
        // words 1 and 2, as in "CID TrueType", and the encoding is word 3. Counting from the end
        // works because only the type varies in length.
        for (std::size_t i = 1; i + 6 < n; ++i) row.type += (i > 1 ? " " : "") + words[i];
        row.encoding = words[n - 6];
        row.embedded = words[n - 5] == "yes";
        row.subset = words[n - 4] == "yes";
        row.unicode = words[n - 3] == "yes";
        rows.push_back(row);
    }
    return rows;
}

// Six capital letters, a plus sign and the PostScript name.
inline bool is_subset_name(const std::string& name_text, const std::string& postscript) {
    // The length check comes first, so the index 6 is valid even for an empty PostScript name.
    if (name_text.size() != 7 + postscript.size() || name_text[6] != '+') return false;
    for (std::size_t i = 0; i < 6; ++i) {
        if (name_text[i] < 'A' || name_text[i] > 'Z') return false;
    }
    return name_text.substr(7) == postscript;
}

}  // namespace ondrel::pdf::testing
