#include "temporary_file.h"

#include <wx/file.h>
#include <wx/filename.h>

#include <stdexcept>

TemporaryFile::TemporaryFile(const std::string& text)
{
    // Made and opened in one step under a name that no other file has
    // (mkstemp, or GetTempFileName on Windows), so that test processes
    // running at once never share one.
    wxFile file;
    const wxString path = wxFileName::CreateTempFileName("pelvaro-", &file);
    if (path.empty())
        throw std::runtime_error("cannot make a temporary file");
    m_path = std::filesystem::path(path.ToStdWstring());
    if (file.Write(text.data(), text.size()) != text.size() || !file.Close())
        throw std::runtime_error("cannot write " + m_path.string());
}

TemporaryFile::~TemporaryFile()
{
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

std::string contentsOf(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, count);
    return text;
}
