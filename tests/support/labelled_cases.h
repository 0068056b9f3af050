#pragma once

// Tables of cases whose rows carry a `label`: the label names each generated test and is what GoogleTest
// prints for a failing row, instead of the row's bytes. A test file brings PrintTo into the namespace of its
// case types (`using test::PrintTo;`) so that GoogleTest finds it, and names its tests with CaseLabel().

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace pelk::test {

template <typename Case>
concept LabelledCase = requires(const Case& row) {
    { row.label } -> std::convertible_to<std::string_view>;
};

template <LabelledCase Case>
void PrintTo(const Case& row, std::ostream* os)
{
    *os << row.label;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for a table of labelled cases.
struct CaseLabel {
    template <LabelledCase Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& row) const
    {
        return std::string(row.param.label);
    }
};

} // namespace pelk::test
