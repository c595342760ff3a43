#pragma once

// The alignment file the format is explained with: Edit1 "5500", Edit2 "10",
// Edit3 "1,87", Edit4 "21", Edit5 "0", in 33 bytes.

#include <string_view>

namespace velkaro::testing_support {

// clang-format off
inline constexpr std::string_view kExampleAlignment{
    "\x04\x00\x00\x00" "5500" "\x02\x00\x00\x00" "10" "\x04\x00\x00\x00" "1,87" "\x02\x00\x00\x00" "21"
    "\x01\x00\x00\x00" "0",
    33};
// clang-format on

}  // namespace velkaro::testing_support
