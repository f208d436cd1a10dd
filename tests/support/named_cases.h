#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// A row of a case table. GoogleTest shows a row by its name, in the test's
// name and in its failure messages.
struct NamedCase
{
    std::string name;
};

inline std::ostream& operator<<(std::ostream& out, const NamedCase& row)
{
    return out << row.name;
}

// The name of a test instantiated from a case table of NamedCase rows.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}
