/*
 * Checks a set of conditions, moves it to and from eleven consecutive statement slots, and builds
 * the SQL that narrows rows to similar ones. CheckConditions is the only step that refuses a
 * value; binding and reading pass on what they get. Writer and reader agree only through fixed
 * offsets from `first`, and so do the filter's SQL and its binding, so a change to one side needs
 * the same change in its partner.
 */
#include "conditions.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "failures.h"

namespace velkaro::triallog {

namespace {

// An unset value passes. The comparison alone already refuses NaN; isfinite is what stops positive
// infinity.
bool NotBelowZero(const std::optional<double>& value) { return !value || (std::isfinite(*value) && *value >= 0); }

bool Finite(const std::optional<double>& value) { return !value || std::isfinite(*value); }

int DirectionCode(WindDirection direction) { return static_cast<int>(direction); }

// Only 1 to 3 are cast, so a stored 0 or 7 reads as NotGiven and no number outside that range
// becomes a direction.
WindDirection DirectionFromCode(std::int64_t code)
{
    return code >= 1 && code <= 3 ? static_cast<WindDirection>(code) : WindDirection::NotGiven;
}

// A temperature the water or the air of a sea trial can have.
bool PlausibleTemperature(const std::optional<double>& value)
{
    return !value || (std::isfinite(*value) && *value >= -60 && *value <= 60);
}

}  // namespace

// The first failing test throws, so the order decides which message is given when several values
// are wrong.
void CheckConditions(const Conditions& conditions)
{
    if (conditions.people && *conditions.people < 0)
        throw Invalid("The number of people aboard must not be below 0");
    if (!NotBelowZero(conditions.loadKg))
        throw Invalid("The weight carried must be a number not below 0");
    if (!NotBelowZero(conditions.fuelAboard))
        throw Invalid("The fuel aboard must be a number not below 0");
    // The upper limit holds for percentages only: 150 litres passes, 150 % throws, and exactly 100
    // % passes.
    if (conditions.fuelAboard && conditions.fuelAboardUnit == FuelAboardUnit::Percent && *conditions.fuelAboard > 100)
        throw Invalid("The fuel aboard cannot be above 100 %");
    if (!Finite(conditions.trim))
        throw Invalid("The trim must be a number");
    if (conditions.mountingHole && *conditions.mountingHole < 0)
        throw Invalid("The mounting hole must not be below 0");
    // The literal is split before "C" because C is a hex digit and would otherwise be read as part
    // of the \xB0 escape.
    if (!PlausibleTemperature(conditions.waterC) || !PlausibleTemperature(conditions.airC))
        throw Invalid("A temperature must be a number from -60 to 60 \xC2\xB0"
                      "C");
    if (!NotBelowZero(conditions.windKmh))
        throw Invalid("The wind speed must be a number not below 0");
}

// With `first` 3 the values take parameters 3 to 13, in the order of kConditionColumns. The unit
// is written even when no fuel amount is set.
void BindConditions(Statement& statement, int first, const Conditions& conditions)
{
    statement.bind(first, conditions.people)
        .bind(first + 1, conditions.loadKg)
        .bind(first + 2, conditions.fuelAboard)
        .bind(first + 3, conditions.fuelAboardUnit == FuelAboardUnit::Percent ? 1 : 0)
        .bind(first + 4, conditions.trim)
        .bind(first + 5, conditions.mountingHole)
        .bind(first + 6, conditions.waterC)
        .bind(first + 7, conditions.airC)
        .bind(first + 8, conditions.windKmh)
        .bind(first + 9, DirectionCode(conditions.windDirection))
        .bind(first + 10, conditions.seaState);
}

Conditions ConditionsFrom(const Statement& row, int first)
{
    Conditions conditions;
    if (const auto people = row.optionalInteger(first))
        conditions.people = static_cast<int>(*people);
    conditions.loadKg = row.optionalReal(first + 1);
    conditions.fuelAboard = row.optionalReal(first + 2);
    // Mirrors the 1 or 0 that BindConditions writes; a number other than 1 reads as litres.
    conditions.fuelAboardUnit = row.integer(first + 3) == 1 ? FuelAboardUnit::Percent : FuelAboardUnit::Litres;
    conditions.trim = row.optionalReal(first + 4);
    if (const auto hole = row.optionalInteger(first + 5))
        conditions.mountingHole = static_cast<int>(*hole);
    conditions.waterC = row.optionalReal(first + 6);
    conditions.airC = row.optionalReal(first + 7);
    conditions.windKmh = row.optionalReal(first + 8);
    conditions.windDirection = DirectionFromCode(row.integer(first + 9));
    conditions.seaState = row.text(first + 10);
    return conditions;
}

// Only fixed texts and parameter numbers enter the statement.
std::string LikeForLikeSql(const LikeForLike& filter, const char* table, int first)
{
    const std::string t = std::string(table) + ".";
    // Each value keeps its number even when others are left out: with `first` 2, people is ?2 and
    // wind is ?6 whether or not the load is filtered.
    const auto p = [&](int offset) { return "?" + std::to_string(first + offset); };
    std::string sql;
    if (filter.people)
        sql += " AND " + t + "people = " + p(0);
    // A load of 200 with tolerance 20 keeps 180 to 220, both ends included. A row whose load is
    // NULL fails the comparison and drops out.
    if (filter.loadKg)
        sql += " AND " + t + "load_kg BETWEEN " + p(1) + " - " + p(2) + " AND " + p(1) + " + " + p(2);
    if (filter.mountingHole)
        sql += " AND " + t + "mounting_hole = " + p(3);
    if (filter.windBelowKmh)
        sql += " AND " + t + "wind_kmh < " + p(4);
    return sql;
}

// The tests must match those in LikeForLikeSql, so that a value is bound only where its parameter
// number stands in the SQL.
void BindLikeForLike(Statement& statement, int first, const LikeForLike& filter)
{
    if (filter.people)
        statement.bind(first, *filter.people);
    // A tolerance of -20 would give BETWEEN 220 AND 180, which matches nothing, hence the absolute
    // value.
    if (filter.loadKg)
        statement.bind(first + 1, *filter.loadKg).bind(first + 2, std::abs(filter.loadToleranceKg));
    if (filter.mountingHole)
        statement.bind(first + 3, *filter.mountingHole);
    if (filter.windBelowKmh)
        statement.bind(first + 4, *filter.windBelowKmh);
}

}  // namespace velkaro::triallog
