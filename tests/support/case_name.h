#pragma once

#include <gtest/gtest.h>

#include <string>

namespace velkaro::testing_support {

// Names a parameterised row after its `name` member, so a failure says which row.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& row) const
    {
        return row.param.name;
    }
};

}  // namespace velkaro::testing_support
