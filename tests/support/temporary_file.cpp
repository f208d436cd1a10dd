#include "temporary_file.h"

#include <wx/utils.h>

#include <fstream>
#include <stdexcept>

TemporaryFile::TemporaryFile(const std::string& text)
{
    // The process id keeps parallel test processes apart, the count the files of one.
    static int made = 0;
    const std::string stem = "pelvaro-" + std::to_string(wxGetProcessId()) + "-" + std::to_string(++made);
    m_path = std::filesystem::temp_directory_path() / stem;
    std::ofstream file(m_path, std::ios::binary);
    file << text;
    if (!file.flush())
        throw std::runtime_error("cannot write " + m_path.string());
}

TemporaryFile::~TemporaryFile()
{
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}
