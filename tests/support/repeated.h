#pragma once

#include <cstddef>
#include <string>

namespace repeated_detail
{
// Keeps a parameter's type from being deduced from its argument.
template <typename T>
struct Named
{
    using type = T;
};
}  // namespace repeated_detail

// `piece` written `count` times over, as a std::string unless the caller
// names another text type, such as repeated<wxString>(...).
template <typename Text = std::string>
Text repeated(const typename repeated_detail::Named<Text>::type& piece, size_t count)
{
    Text text;
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}
