/*
 * Pins the engine table that the program carries as a Qt resource: its length, block order,
 * families, years, ratio spelling and a few single lines. EngineList() parses the text once into
 * Line records, and the tests walk that shared read-only list, so none depends on another having
 * run. Fields stay as text exactly as stored, odd spellings and trailing spaces included;
 * RatioValue() turns a ratio into a number only for comparing. The parameterized CoverageTest
 * counts lines per make and family, while the plain tests check order and wording.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// One line of the list split at its tabs, with the text left untrimmed: the make of the Honda
// lines is "Honda " with a space at the end.
struct Line {
    QString make, family, power, year, ratio;
    // Counts rejected lines too, so it matches the position in EngineList() only while every line
    // has five fields. Messages add 1 to it.
    int index;  // 0-based line number
};

// The list exactly as the program carries it.
const std::vector<Line>& EngineList()
{
    // Built on the first call and kept for the rest of the process, so a field count failure is
    // reported in whichever test calls first.
    static const std::vector<Line> lines = [] {
        std::vector<Line> result;
        QFile file(QStringLiteral(":/text/engines.txt"));
        // An unopened resource gives an empty list, which the test for 865 lines then reports;
        // loops over the list would simply have nothing to check.
        if (!file.open(QIODevice::ReadOnly))
            return result;
        QString text = QString::fromUtf8(file.readAll());
        // Without this, the newline that ends the last line would make split() return one more,
        // empty line, which would fail as having 1 field. Only one newline is dropped, so a blank
        // line at the end still fails.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        int index = 0;
        for (const QString& raw : text.split(QLatin1Char('\n'))) {
            // Empty parts are kept, so a line with nothing between its tabs still gives five
            // fields.
            const QStringList f = raw.split(QLatin1Char('\t'));
            if (f.size() != 5)
                ADD_FAILURE() << "line " << index + 1 << " has " << f.size() << " fields";
            else
                result.push_back({f[0], f[1], f[2], f[3], f[4], index});
            // Raised for rejected lines as well, so that later messages still name the right line
            // of the text.
            ++index;
        }
        return result;
    }();
    return lines;
}

double RatioValue(const QString& ratio)
{
    return QString(ratio).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

TEST(EngineList, Has865LinesOfFiveFields) { ASSERT_EQ(EngineList().size(), 865u); }

// Lines are grouped by runs, not by make, so a make that comes back later gets a second block, as
// Tohatsu (49, then 10) and Evinrude (10, then 29) do.
TEST(EngineList, BlocksByMakeInOrder)
{
    std::vector<std::pair<QString, int>> blocks;
    for (const Line& l : EngineList()) {
        // A change of make opens a block with count 0; the increment below then counts the line
        // that opened it.
        if (blocks.empty() || blocks.back().first != l.make)
            blocks.emplace_back(l.make, 0);
        ++blocks.back().second;
    }
    // The counts add up to 865, the length asserted above. Makes are compared untrimmed here,
    // hence the space in "Honda ".
    const std::vector<std::pair<QString, int>> expected = {{"Mariner", 216},
                                                           {"Mercury", 208},
                                                           {"Yamaha", 155},
                                                           {"Suzuki", 44},
                                                           {"Tohatsu", 49},
                                                           {"Nissan", 4},
                                                           {"Evinrude", 10},
                                                           {"Johnson", 95},
                                                           {"Honda ", 45},
                                                           {"Tohatsu", 10},
                                                           {"Evinrude", 29}};
    EXPECT_EQ(blocks, expected);
}

// What the list must hold for one make and family, over all blocks of that make. The ratios are
// given as the list spells them, with a decimal comma.
struct Coverage {
    const char* name;
    const char* make;
    const char* family;
    int lines;
    // Exactly the years that occur; a year too many fails just as a missing one does.
    std::set<QString> years;
    const char* lowest;  // "" where the family has no ratios
    const char* highest;
};

// Lets GoogleTest print a failing row by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Coverage& c) { return os << c.name; }

class CoverageTest : public testing::TestWithParam<Coverage> {};

TEST_P(CoverageTest, MatchesTheReferenceTable)
{
    const Coverage& c = GetParam();
    int count = 0;
    std::set<QString> years;
    std::vector<double> ratios;
    QString lowest, highest;
    for (const Line& l : EngineList()) {
        // The make is trimmed so that "Honda " meets the table's "Honda". The family must match to
        // the letter: Mariner has "2-stroke" where Yamaha has "2-Stroke".
        if (l.make.trimmed() != QLatin1String(c.make) || l.family != QLatin1String(c.family))
            continue;
        ++count;
        years.insert(l.year);
        // A line without a ratio still counts towards lines and years. Of the 15 Yamaha V-Max
        // lines, the three without a ratio that TellingLines names are left out of the range only.
        if (l.ratio.isEmpty())
            continue;
        // Compared as numbers but kept as text, so the row also fixes the spelling, such as "2".
        // Empty means nothing found yet, which is unambiguous because empty ratios were skipped
        // above.
        if (lowest.isEmpty() || RatioValue(l.ratio) < RatioValue(lowest))
            lowest = l.ratio;
        if (highest.isEmpty() || RatioValue(l.ratio) > RatioValue(highest))
            highest = l.ratio;
    }
    EXPECT_EQ(count, c.lines);
    EXPECT_EQ(years, c.years);
    // For a family without ratios, lowest is still a null QString; Qt treats it as equal to the
    // empty string from the table.
    EXPECT_EQ(lowest, QString::fromLatin1(c.lowest));
    EXPECT_EQ(highest, QString::fromLatin1(c.highest));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CoverageTest,
    testing::Values(
        Coverage{"Mariner_2stroke", "Mariner", "2-stroke", 110, {"1999", "2000", "2001", "2002", "2003", "2004", "2005"}, "1,64", "2,33"},
        Coverage{"Mariner_Optimax", "Mariner", "Optimax", 37, {"2000", "2001", "2002", "2003", "2004", "2005"}, "1,62", "2,33"},
        Coverage{"Mariner_placeholders", "Mariner", "", 11, {"2000", "2001", "2002", "2003"}, "", ""},
        Coverage{"Mariner_4Stroke", "Mariner", "4-Stroke", 54, {"2000", "2001", "2002", "2003", "2004", "2005"}, "1,83", "2,42"},
        Coverage{"Mariner_Verado", "Mariner", "Verado", 4, {"2005"}, "1,85", "1,85"},
        Coverage{"Mercury_2stroke", "Mercury", "2-stroke", 112, {"1999", "2000", "2001", "2002", "2003", "2004", "2005"}, "1,64", "2,33"},
        Coverage{"Mercury_Optimax", "Mercury", "Optimax", 37, {"2000", "2001", "2002", "2003", "2004", "2005"}, "1,62", "2,33"},
        Coverage{"Mercury_4Stroke", "Mercury", "4-Stroke", 55, {"2000", "2001", "2002", "2003", "2004", "2005"}, "1,83", "2,42"},
        Coverage{"Mercury_Verado", "Mercury", "Verado", 4, {"2005"}, "1,85", "1,85"},
        Coverage{"Yamaha_2Stroke", "Yamaha", "2-Stroke", 85, {"1989", "1998", "1999", "2003", "2004", "2005"}, "1,71", "2,33"},
        Coverage{"Yamaha_4Stroke", "Yamaha", "4-Stroke", 39, {"1998", "2003", "2004", "2005"}, "1,85", "2,3"},
        Coverage{"Yamaha_HPDI", "Yamaha", "HPDI", 15, {"2000", "2003", "2004", "2005"}, "1,75", "1,86"},
        Coverage{"Yamaha_EFI", "Yamaha", "EFI", 1, {"2000"}, "2", "2"},
        Coverage{"Yamaha_VMax", "Yamaha", "V-Max", 15, {"2003", "2004", "2005"}, "1,75", "2"},
        Coverage{"Suzuki_4Stroke", "Suzuki", "4-Stroke", 31, {"1999", "2002", "2003", "2005"}, "2,09", "2,59"},
        Coverage{"Suzuki_2stroke", "Suzuki", "2-stroke", 13, {"1999", "2002", "2003", "2005"}, "1,86", "2,09"},
        Coverage{"Tohatsu_2Stroke", "Tohatsu", "2-Stroke", 43, {"2001", "2002", "2003", "2004", "2005"}, "1,76", "2,3"},
        Coverage{"Tohatsu_4Stroke", "Tohatsu", "4-Stroke", 6, {"2002", "2003", "2005"}, "1,92", "1,92"},
        Coverage{"Tohatsu_TLDI", "Tohatsu", "TLDI", 10, {"2003", "2005"}, "1,85", "2,3"},
        Coverage{"Nissan_2Stroke", "Nissan", "2-Stroke", 4, {"2003"}, "1,86", "2,3"},
        Coverage{"Evinrude_Ficht", "Evinrude", "Ficht", 10, {"2003"}, "1,85", "2,25"},
        Coverage{"Johnson_2Stroke", "Johnson", "2-Stroke", 77, {"1989", "1993", "1999", "2003", "2004", "2005"}, "1,76", "2,42"},
        Coverage{"Johnson_4Stroke", "Johnson", "4-Stroke", 18, {"2004", "2005"}, "2,27", "2,59"},
        Coverage{"Honda_4Stroke", "Honda", "4-Stroke", 45, {"1998", "2001", "2003", "2004", "2005"}, "1,87", "2,33"},
        Coverage{"Evinrude_ETEC", "Evinrude", "E-TEC", 14, {"2004", "2005"}, "1,85", "2,67"},
        Coverage{"Evinrude_EFI", "Evinrude", "EFI", 15, {"2004", "2005"}, "1,85", "2,1"}),
    velkaro::testing_support::CaseName());
// clang-format on

TEST(EngineList, EveryLineBelongsToACoveredFamily)
{
    // The same 26 pairs as the rows above, but matched without trimming, so Honda needs its space
    // here. This catches a line that no row would count, such as one with a misspelt family.
    const std::set<std::pair<QString, QString>> families = {
        {"Mariner", "2-stroke"}, {"Mariner", "Optimax"},  {"Mariner", ""},         {"Mariner", "4-Stroke"},
        {"Mariner", "Verado"},   {"Mercury", "2-stroke"}, {"Mercury", "Optimax"},  {"Mercury", "4-Stroke"},
        {"Mercury", "Verado"},   {"Yamaha", "2-Stroke"},  {"Yamaha", "4-Stroke"},  {"Yamaha", "HPDI"},
        {"Yamaha", "EFI"},       {"Yamaha", "V-Max"},     {"Suzuki", "4-Stroke"},  {"Suzuki", "2-stroke"},
        {"Tohatsu", "2-Stroke"}, {"Tohatsu", "4-Stroke"}, {"Tohatsu", "TLDI"},     {"Nissan", "2-Stroke"},
        {"Evinrude", "Ficht"},   {"Johnson", "2-Stroke"}, {"Johnson", "4-Stroke"}, {"Honda ", "4-Stroke"},
        {"Evinrude", "E-TEC"},   {"Evinrude", "EFI"}};
    for (const Line& l : EngineList())
        EXPECT_TRUE(families.count({l.make, l.family})) << "line " << l.index + 1;
}

TEST(EngineList, RatiosUseADecimalCommaWithoutTrailingZeros)
{
    // Accepts "2", "2,3" and "2,09"; rejects "2,30" and "2,0", whose last digit is zero, and "2.3"
    // with a point.
    const QRegularExpression format(QStringLiteral("^([12]|[12],[0-9]?[1-9])$"));
    // Allows 1980 to 2005.
    const QRegularExpression year(QStringLiteral("^(19[89][0-9]|200[0-5])$"));
    for (const Line& l : EngineList()) {
        EXPECT_TRUE(year.match(l.year).hasMatch()) << "line " << l.index + 1;
        if (!l.ratio.isEmpty()) {
            EXPECT_TRUE(format.match(l.ratio).hasMatch()) << "line " << l.index + 1 << ": " << l.ratio.toStdString();
            // The limits are the extremes of the table above, 1,62 for Optimax and 2,67 for E-TEC,
            // and are themselves allowed.
            EXPECT_GE(RatioValue(l.ratio), 1.62);
            EXPECT_LE(RatioValue(l.ratio), 2.67);
        }
    }
}

QString Joined(const Line& l)
{
    // Undoes the split in EngineList(), so a whole line can be compared as it stands in the text;
    // the index is not part of it.
    return QStringList{l.make, l.family, l.power, l.year, l.ratio}.join(QLatin1Char('\t'));
}

TEST(EngineList, TellingLines)
{
    const auto& list = EngineList();
    // Stops the test here on an empty list, where front() and back() would be undefined.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(Joined(list.front()), QStringLiteral("Mariner\t2-stroke\t20\t1999\t2,25"));
    EXPECT_EQ(Joined(list.back()), QStringLiteral("Evinrude\tEFI\t175\t2005\t1,86"));

    const auto has = [&](const QString& line) {
        return std::any_of(list.begin(), list.end(), [&](const Line& l) { return Joined(l) == line; });
    };
    EXPECT_TRUE(has(QStringLiteral("Honda \t4-Stroke\t115\t1998\t2")));
    // Make and year alone still carry all four tabs.
    EXPECT_TRUE(has(QStringLiteral("Mariner\t\t\t2000\t")));

    std::vector<QString> emptyRatios;
    for (const Line& l : list) {
        // Lines without a family are placeholders, which have a test of their own. What remains
        // must be exactly the three lines below, in list order.
        if (l.ratio.isEmpty() && !l.family.isEmpty())
            emptyRatios.push_back(Joined(l));
    }
    EXPECT_EQ(emptyRatios,
              (std::vector<QString>{
                  "Yamaha\tV-Max\t225\t2003\t", "Yamaha\tV-Max\t250HPDI\t2003\t", "Yamaha\tV-Max\t225\t2004\t"}));

    // Powers are free text, not numbers. Each spelling here must occur in at least one line
    // exactly as written, "35(3cyk)" included.
    for (const char* power : {"30(644cc)",
                              "40(2cyl)",
                              "40big foot",
                              "30(EFI)",
                              "150TRP",
                              "250HPDI",
                              "40C",
                              "115FPX",
                              "35(3cyk)",
                              "100XP",
                              "140L",
                              "175Spitfire",
                              "300GT",
                              "150 H/O"}) {
        EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const Line& l) {
            return l.power == QLatin1String(power);
        })) << power;
    }
}

TEST(EngineList, PlaceholdersCarryOnlyMakeAndYear)
{
    for (const Line& l : EngineList()) {
        if (!l.family.isEmpty())
            continue;
        EXPECT_EQ(l.make, QStringLiteral("Mariner"));
        EXPECT_TRUE(l.power.isEmpty());
        EXPECT_TRUE(l.ratio.isEmpty());
        // Each stands between two groups of its own year.
        const auto& list = EngineList();
        // Usable as a position because index and position agree when no line was rejected. The two
        // assertions below keep at - 1 and at + 1 inside the list; at is unsigned, so 0 - 1 would
        // wrap round.
        const auto at = static_cast<std::size_t>(l.index);
        ASSERT_GT(at, 0u);
        ASSERT_LT(at + 1, list.size());
        EXPECT_EQ(list[at - 1].year, l.year);
        EXPECT_EQ(list[at + 1].year, l.year);
    }
}

// The order of the families within a make follows the list's own order.
std::vector<QString> GroupOrder(const QString& make)
{
    std::vector<QString> groups;
    for (const Line& l : EngineList()) {
        if (l.make != make)
            continue;
        // Year first, as in "2000 HPDI", so that callers can pick out a year by prefix.
        const QString key = l.year + QLatin1Char(' ') + l.family;
        // Only neighbouring repeats are merged; a group that comes back after another is listed
        // again, which the Yamaha check below relies on.
        if (groups.empty() || groups.back() != key)
            groups.push_back(key);
    }
    return groups;
}

TEST(EngineList, OrderingRemarks)
{
    const auto yamaha = GroupOrder(QStringLiteral("Yamaha"));
    std::vector<QString> yamaha2000;
    std::copy_if(yamaha.begin(), yamaha.end(), std::back_inserter(yamaha2000), [](const QString& g) {
        return g.startsWith(QLatin1String("2000"));
    });
    // The single EFI line splits the HPDI lines of 2000 in two.
    EXPECT_EQ(yamaha2000, (std::vector<QString>{"2000 HPDI", "2000 EFI", "2000 HPDI"}));

    const auto suzuki = GroupOrder(QStringLiteral("Suzuki"));
    const auto first2003 = std::find_if(
        suzuki.begin(), suzuki.end(), [](const QString& g) { return g.startsWith(QLatin1String("2003")); });
    const auto first1999 = std::find_if(
        suzuki.begin(), suzuki.end(), [](const QString& g) { return g.startsWith(QLatin1String("1999")); });
    // Suzuki's 2003 lines come before its 1999 ones. With no 2003 group, first2003 would be end()
    // and the check would fail.
    EXPECT_LT(first2003, first1999);

    // TLDI lines of 2003 in both Tohatsu blocks.
    int block = 0;
    // Starts empty, so a Tohatsu line at the very top would also open a block.
    QString previousMake;
    std::set<int> blocksWithTldi2003;
    for (const Line& l : EngineList()) {
        // Counts a block on entering it: 1 for the first run of Tohatsu lines, 2 for the second.
        if (l.make == QLatin1String("Tohatsu") && previousMake != l.make)
            ++block;
        if (l.make == QLatin1String("Tohatsu") && l.family == QLatin1String("TLDI") && l.year == QLatin1String("2003"))
            blocksWithTldi2003.insert(block);
        previousMake = l.make;
    }
    EXPECT_EQ(blocksWithTldi2003, (std::set<int>{1, 2}));

    // Honda's later years run from the highest power down.
    for (const char* year : {"2003", "2004", "2005"}) {
        std::vector<int> powers;
        for (const Line& l : EngineList()) {
            if (l.make == QLatin1String("Honda ") && l.year == QLatin1String(year))
                powers.push_back(l.power.toInt());
        }
        // An empty range counts as sorted, so a year without lines must be caught first.
        ASSERT_FALSE(powers.empty()) << year;
        // Ascending when read backwards means descending in the list; equal neighbours are
        // allowed.
        EXPECT_TRUE(std::is_sorted(powers.rbegin(), powers.rend())) << year;
    }
}

}  // namespace
