#pragma once

// The test log's CSV layout, shared by its export and import: the columns
// and their header line, and the guard that keeps a spreadsheet from taking
// a text for a formula.

#include <array>
#include <cstddef>
#include <string>

namespace velkaro::triallog {

// The columns in the order export writes them; an import finds each one
// after the first kCsvReadColumns by its name.
enum CsvColumn : std::size_t {
    kDateTimeColumn,
    kSetupColumn,
    kPropellerColumn,
    kRpmColumn,
    kOneWayColumn,
    kOtherWayColumn,
    kUnitColumn,
    kNoteColumn,
    kTwoWayColumn,
    kTheoreticalColumn,
    kSlipColumn,
    kTwoWayKmhColumn,
    kWarningsColumn,
    kEngineColumn,
    kGearRatioColumn,
    kWotFromColumn,
    kWotToColumn,
    kMakerColumn,
    kModelColumn,
    kDiameterColumn,
    kPitchColumn,
    kBladesColumn,
    kCuppedColumn,
    kStatusColumn,
    kKindColumn,
    kFuelFlowColumn,
    kFuelFlowUnitColumn,
    kPeopleColumn,
    kLoadColumn,
    kFuelAboardColumn,
    kFuelAboardUnitColumn,
    kTrimColumn,
    kMountingHoleColumn,
    kWaterColumn,
    kAirColumn,
    kWindColumn,
    kWindDirectionColumn,
    kSeaStateColumn,
    kTankColumn,
    kPlaningSpeedColumn,
    kCsvColumnCount
};

inline constexpr std::array<const char*, kCsvColumnCount> kCsvColumns = {"Date and time",
                                                                         "Setup",
                                                                         "Propeller",
                                                                         "RPM",
                                                                         "Speed one way",
                                                                         "Speed other way",
                                                                         "Unit",
                                                                         "Note",
                                                                         "Two-way speed",
                                                                         "Theoretical speed km/h",
                                                                         "Slip %",
                                                                         "Two-way speed km/h",
                                                                         "Warnings",
                                                                         "Engine",
                                                                         "Gear ratio",
                                                                         "WOT from",
                                                                         "WOT to",
                                                                         "Propeller maker",
                                                                         "Propeller model",
                                                                         "Diameter",
                                                                         "Pitch",
                                                                         "Blades",
                                                                         "Cupped",
                                                                         "Status",
                                                                         "Kind",
                                                                         "Fuel flow",
                                                                         "Fuel flow unit",
                                                                         "People aboard",
                                                                         "Weight carried kg",
                                                                         "Fuel aboard",
                                                                         "Fuel aboard unit",
                                                                         "Trim",
                                                                         "Mounting hole",
                                                                         "Water \xC2\xB0"
                                                                         "C",
                                                                         "Air \xC2\xB0"
                                                                         "C",
                                                                         "Wind km/h",
                                                                         "Wind",
                                                                         "Sea state",
                                                                         "Tank l",
                                                                         "Planing speed km/h"};

// What the Status column says of a run (RunStatus); an import takes "set
// aside" back and works the others out again.
inline constexpr std::array<const char*, 4> kCsvStatuses = {"counted", "one way", "with a warning", "set aside"};
// The words of the other columns that name a choice, in the order of their
// enums; an empty field is the first.
inline constexpr std::array<const char*, 2> kCsvKinds = {"full throttle", "cruise"};
inline constexpr std::array<const char*, 2> kCsvFuelFlowUnits = {"l/h", "US gal/h"};
inline constexpr std::array<const char*, 2> kCsvFuelAboardUnits = {"l", "%"};
inline constexpr std::array<const char*, 4> kCsvWindDirections = {"", "head", "tail", "cross"};
// An imported file must have these first, in this order; the rest it may
// leave out.
inline constexpr std::size_t kCsvReadColumns = 8;

// The text as a field shows it, after an apostrophe where it needs one.
std::string GuardedText(const std::string& text);
// A field's text with the guard's apostrophe taken off again.
std::string UnguardedText(const std::string& text);

// The header line of the first `columns` columns, without a line end.
std::string CsvHeader(char fieldSeparator, std::size_t columns);

}  // namespace velkaro::triallog
