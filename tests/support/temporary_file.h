#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// A file of its own in the system's directory for temporary files, under a
// name made unique as the file is made, holding `text`; removed with this
// object.
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::string& text = "");
    ~TemporaryFile();

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path as the test server's command line takes it.
    std::string name() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// All that `file`, open for reading, holds, read from its start.
std::string contentsOf(std::FILE* file);
