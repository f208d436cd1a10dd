#pragma once

#include <functional>
#include <type_traits>
#include <utility>

// A text of a case table row that is made only when the row's test runs.
// Every test process registers every row of every table, so a row of many
// megabytes, made at once, would sit in each of them, run or not.
template <typename Text>
class CaseText
{
public:
    CaseText(const char* text) : CaseText(Text(text)) {}
    CaseText(Text text) : m_make([text = std::move(text)] { return text; }) {}
    template <typename Make, typename = std::enable_if_t<std::is_invocable_r_v<Text, const Make&>>>
    CaseText(Make make) : m_make(std::move(make))
    {
    }

    Text make() const { return m_make(); }

private:
    std::function<Text()> m_make;
};
