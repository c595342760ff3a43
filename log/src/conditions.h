#pragma once

// The load and conditions of a run or a hole shot: the same eleven columns
// in both tables, checked, bound and read in one place, and the SQL that
// narrows a table's rows to like-for-like ones.

#include <string>

#include "statement.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::triallog {

// In the order BindConditions binds and ConditionsFrom reads them.
inline constexpr const char* kConditionColumns =
    "people, load_kg, fuel_aboard, fuel_aboard_unit, trim, mounting_hole, water_c, air_c, wind_kmh, "
    "wind_direction, sea_state";
inline constexpr int kConditionValues = 11;

// Throws the LogFailure that names the value out of range.
void CheckConditions(const Conditions& conditions);

void BindConditions(Statement& statement, int first, const Conditions& conditions);
Conditions ConditionsFrom(const Statement& row, int first);

// "AND ..." over the columns of the table aliased `table`, with the
// filter's values bound from parameter `first` on (BindLikeForLike); empty
// text when the filter sets nothing.
std::string LikeForLikeSql(const LikeForLike& filter, const char* table, int first);
void BindLikeForLike(Statement& statement, int first, const LikeForLike& filter);

}  // namespace velkaro::triallog
