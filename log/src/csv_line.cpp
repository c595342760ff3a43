/*
 * Turns one CSV record into a CsvLine: the run, and the setup and propeller the line defines, if
 * any. read() first makes sure that the record can be indexed by the layout, then hands its two
 * lambdas, `field` and `number`, to measuresOf, setupOf and propellerOf. They all add what they
 * find wrong to the same line.reasons, so one pass reports every bad field. The run is filled in
 * only when that list is still empty at the end. Nothing is looked up in the log here.
 */
#include "csv_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <tuple>

#include "csv_columns.h"
#include "failures.h"

namespace velkaro::triallog {

// The gear ratio decides whether the line defines a setup: without one the line only names it.
// nullopt therefore means either no definition or a faulty one, and line.definesSetup tells the
// two apart.
template <class Number, class Field>
std::optional<BoatSetup> CsvLineReader::setupOf(CsvLine& line, const Number& number, const Field& field) const
{
    if (!m_layout.has(kGearRatioColumn) || field(kGearRatioColumn).empty())
        return std::nullopt;
    // Set before the fields are checked, so that a faulty definition still counts as one and the
    // import does not add "no setup named" to its reasons.
    line.definesSetup = true;
    BoatSetup setup{.name = line.setupName};
    if (m_layout.has(kEngineColumn))
        setup.engine = UnguardedText(field(kEngineColumn));
    // `number` adds a reason whenever it fails, so comparing the count at the end shows whether
    // any field of this setup was bad, whatever reasons the line had before.
    const std::size_t before = line.reasons.size();
    // The 0 only stands in until the end: a gear ratio that cannot be read has added a reason, and
    // the setup is then not returned.
    setup.gearRatio = number(kGearRatioColumn, "gear ratio").value_or(0);
    // An empty limit stays nullopt and is no error; only a field with text in it is read as a
    // number.
    for (const auto& [column, what, bound] :
         {std::tuple{kWotFromColumn, "WOT from", &setup.wotFrom}, std::tuple{kWotToColumn, "WOT to", &setup.wotTo}})
        if (m_layout.has(column) && !field(column).empty())
            *bound = number(column, what);
    for (const auto& [column, what, bound] : {std::tuple{kTankColumn, "tank size", &setup.tankLitres},
                                              std::tuple{kPlaningSpeedColumn, "planing speed", &setup.planingKmh}})
        if (m_layout.has(column) && !field(column).empty())
            *bound = number(column, what);
    return line.reasons.size() == before ? std::optional<BoatSetup>(setup) : std::nullopt;
}

// Works as setupOf does, with the pitch as the field that makes the line a definition.
template <class Number, class Field>
std::optional<Propeller> CsvLineReader::propellerOf(CsvLine& line, const Number& number, const Field& field) const
{
    if (!m_layout.has(kPitchColumn) || field(kPitchColumn).empty())
        return std::nullopt;
    line.definesPropeller = true;
    Propeller propeller{.label = line.propellerLabel};
    const std::size_t before = line.reasons.size();
    if (m_layout.has(kMakerColumn))
        propeller.maker = UnguardedText(field(kMakerColumn));
    if (m_layout.has(kModelColumn))
        propeller.model = UnguardedText(field(kModelColumn));
    propeller.pitch = number(kPitchColumn, "pitch").value_or(0);
    if (m_layout.has(kDiameterColumn) && !field(kDiameterColumn).empty())
        propeller.diameter = number(kDiameterColumn, "diameter").value_or(0);
    if (m_layout.has(kBladesColumn) && !field(kBladesColumn).empty()) {
        const std::optional<double> blades = number(kBladesColumn, "number of blades");
        // Checked as a double before the cast, since converting a value that does not fit an int
        // is undefined: "3" is taken, "3.5" and "101" are refused.
        if (blades && (*blades != std::floor(*blades) || *blades < 0 || *blades > 100))
            line.reasons.push_back("the number of blades " + Quoted(field(kBladesColumn)) +
                                   " is not a whole number from 0 to 100");
        else if (blades)
            propeller.blades = static_cast<int>(*blades);
    }
    // An empty field leaves the default, as a missing column does; any word but yes and no, even
    // "Yes", is refused.
    if (m_layout.has(kCuppedColumn)) {
        const std::string& cupped = field(kCuppedColumn);
        if (cupped == "yes")
            propeller.cupped = true;
        else if (!cupped.empty() && cupped != "no")
            line.reasons.push_back("the field Cupped " + Quoted(cupped) + " is not yes or no");
    }
    return line.reasons.size() == before ? std::optional<Propeller>(propeller) : std::nullopt;
}

namespace {

// The index of `text` among `words`; an empty field is the first word.
template <std::size_t N>
std::optional<std::size_t> WordIndex(const std::array<const char*, N>& words, const std::string& text)
{
    // This makes an empty cell mean the same as a missing column, for which measuresOf takes index
    // 0.
    if (text.empty())
        return 0;
    for (std::size_t i = 0; i < N; ++i)
        if (text == words[i])
            return i;
    return std::nullopt;
}

// Lists the words for a message: "a", "b", "c" give "a, b or c". Empty words are left out, as they
// would show as nothing between two commas.
template <std::size_t N>
std::string WordList(const std::array<const char*, N>& words)
{
    std::string list;
    for (std::size_t i = 0; i < N; ++i)
        if (*words[i])
            list += std::string(list.empty() ? "" : i + 1 == N ? " or " : ", ") + words[i];
    return list;
}

}  // namespace

// The kind, the fuel flow and the load and conditions, where the file has
// their columns (an older file has none: a full-throttle run).
template <class Number, class Field>
RunInput CsvLineReader::measuresOf(CsvLine& line, const Number& number, const Field& field) const
{
    // Holds only the measures; read() adds the date, speeds and the rest to its own copy.
    RunInput run;
    const auto given = [&](CsvColumn column) { return m_layout.has(column) && !field(column).empty(); };
    // An unknown word also gives 0, but with a reason added, so that the line's run is never
    // filled in from it.
    const auto word = [&](CsvColumn column, const auto& words, const char* what) -> std::size_t {
        if (!m_layout.has(column))
            return 0;
        const std::optional<std::size_t> index = WordIndex(words, field(column));
        if (!index)
            line.reasons.push_back(std::string("the ") + what + " " + Quoted(field(column)) + " is not " +
                                   WordList(words));
        return index.value_or(0);
    };
    const auto whole = [&](CsvColumn column, const char* what) -> std::optional<int> {
        if (!given(column))
            return std::nullopt;
        const std::optional<double> value = number(column, what);
        // The range is tested before the cast to int: "4" passes, "2.5" and "1001" do not.
        if (value && (*value != std::floor(*value) || *value < 0 || *value > 1000)) {
            line.reasons.push_back(std::string("the ") + what + " " + Quoted(field(column)) +
                                   " is not a whole number from 0 to 1000");
            return std::nullopt;
        }
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    };
    const auto optional = [&](CsvColumn column, const char* what) {
        return given(column) ? number(column, what) : std::nullopt;
    };
    // Index 1 is the second word of the list, so the order of kCsvKinds matters; a file without
    // the column gives 0, full throttle.
    run.kind = word(kKindColumn, kCsvKinds, "kind") == 1 ? RunKind::Cruise : RunKind::FullThrottle;
    run.fuelFlow = optional(kFuelFlowColumn, "fuel flow");
    if (word(kFuelFlowUnitColumn, kCsvFuelFlowUnits, "fuel flow unit") == 1)
        run.fuelFlowUnit = FuelFlowUnit::UsGallonsPerHour;
    Conditions& c = run.conditions;
    c.people = whole(kPeopleColumn, "number of people aboard");
    c.loadKg = optional(kLoadColumn, "weight carried");
    c.fuelAboard = optional(kFuelAboardColumn, "fuel aboard");
    if (word(kFuelAboardUnitColumn, kCsvFuelAboardUnits, "fuel aboard unit") == 1)
        c.fuelAboardUnit = FuelAboardUnit::Percent;
    c.trim = optional(kTrimColumn, "trim");
    c.mountingHole = whole(kMountingHoleColumn, "mounting hole");
    c.waterC = optional(kWaterColumn, "water temperature");
    c.airC = optional(kAirColumn, "air temperature");
    c.windKmh = optional(kWindColumn, "wind speed");
    // The index is cast straight to the enum, so the words must stand in the order of the
    // WindDirection values.
    c.windDirection = static_cast<WindDirection>(word(kWindDirectionColumn, kCsvWindDirections, "wind direction"));
    if (m_layout.has(kSeaStateColumn))
        c.seaState = UnguardedText(field(kSeaStateColumn));
    return run;
}

// The two early returns leave `readable` false with exactly one reason, which is the one the
// import reports for such a line. Past them, checking goes on after an error so that all the
// reasons are gathered.
CsvLine CsvLineReader::read(const csv::Record& record) const
{
    CsvLine line;
    line.number = record.line;
    const auto& f = record.fields;
    // Must come before any use of `field`, which indexes the record by the header's positions
    // without a check of its own.
    if (f.size() != m_layout.fields) {
        line.reasons.push_back("the line has " + std::to_string(f.size()) + " fields; " +
                               std::to_string(m_layout.fields) + " expected");
        return line;
    }
    if (!std::all_of(f.begin(), f.end(), [](const std::string& field) { return csv::IsUtf8(field); })) {
        line.reasons.emplace_back("the line is not UTF-8 text");
        return line;
    }
    line.readable = true;
    // The optional is dereferenced unchecked. LayoutOf guarantees the leading columns; for any
    // column a header may lack, m_layout.has must be asked first.
    const auto field = [&](CsvColumn column) -> const std::string& { return f[*m_layout.at[column]]; };
    const auto number = [&](CsvColumn column, const char* what) -> std::optional<double> {
        std::string problem;
        const std::optional<double> value =
            ReadFileNumber(field(column), what, *m_layout.at[column], m_decimal, problem);
        if (!value)
            line.reasons.push_back(problem);
        return value;
    };
    line.setupName = UnguardedText(field(kSetupColumn));
    line.propellerLabel = UnguardedText(field(kPropellerColumn));
    const std::optional<double> rpm = number(kRpmColumn, "RPM");
    const std::optional<double> oneWay = number(kOneWayColumn, "speed one way");
    // An empty field is a run made one way only, not an error, so it must not reach `number`,
    // which would add a reason.
    const std::optional<double> otherWay =
        field(kOtherWayColumn).empty() ? std::nullopt : number(kOtherWayColumn, "speed other way");
    const std::optional<SpeedUnit> unit = SpeedUnitFromName(field(kUnitColumn));
    if (!unit)
        line.reasons.push_back("the unit " + Quoted(field(kUnitColumn)) + " is not km/h, mph or knots");
    bool setAside = false;
    if (m_layout.has(kStatusColumn)) {
        const std::string& status = field(kStatusColumn);
        // Only the last status, set aside, is kept from the file. The other known words are
        // accepted and dropped, and so is an empty field.
        setAside = status == kCsvStatuses.back();
        if (!status.empty() && std::find(kCsvStatuses.begin(), kCsvStatuses.end(), status) == kCsvStatuses.end())
            line.reasons.push_back("the status " + Quoted(status) +
                                   " is not counted, one way, with a warning or set aside");
    }
    // These three must run before the reasons are tested below, as each may add some. Their order
    // is also the order of the reasons in the message.
    const RunInput more = measuresOf(line, number, field);
    line.setup = setupOf(line, number, field);
    line.propeller = propellerOf(line, number, field);
    // With no reasons, rpm, oneWay and unit are known to hold values, since each adds a reason
    // when it is nullopt. `more` is assigned first because it replaces the whole run, and would
    // wipe out fields set before it.
    if (line.reasons.empty()) {
        line.run = more;
        line.run.dateTime = field(kDateTimeColumn);
        line.run.engineRpm = *rpm;
        line.run.speedOneWay = *oneWay;
        line.run.speedOtherWay = otherWay;
        line.run.unit = *unit;
        line.run.note = UnguardedText(field(kNoteColumn));
        line.run.setAside = setAside;
    }
    return line;
}

// Makes a message fit into a list of reasons: "The date" becomes "the date".
std::string AsReason(std::string message)
{
    // An empty message has no first character to change. The cast to unsigned char is needed
    // because std::tolower is undefined for negative values, which the bytes of non-ASCII text can
    // be.
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

}  // namespace velkaro::triallog
