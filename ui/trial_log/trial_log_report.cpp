/*
 * Turns one setup of the log into a paged report, written as a PDF file or painted on images.
 * ReadReportContent gathers the title, tables, notes and chart into one ReportContent, while the
 * runs stay in the log until the function made by FetchRunLines is asked for a stretch of them.
 * Both entry points then call FlowReport twice: once without a surface, to learn the number of
 * pages, and once with a PdfSurface or an ImageSurface and that number. Failures travel as
 * optionals: a value means that something went wrong, an empty one that all is well.
 */
#include "trial_log/trial_log_report.h"

#include <QDateTime>
#include <QDir>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <vector>

#include "trial_log/record_forms.h"
#include "trial_log/report_flow.h"
#include "trial_log/shown_rows.h"
#include "velkaro/core/arithmetic.h"
#include "velkaro/core/cruise_economy.h"
#include "velkaro/core/number_text.h"
#include "velkaro/core/propeller_verdict.h"
#include "velkaro/core/trial_run.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

namespace {

// Runs read at a time while looking for what rests on a warned run.
constexpr std::int64_t kRunsPerScan = 200;
// The cruise RPM the report's answer names, as the window's starts.
constexpr double kReportCruiseRpm = 4000;

// Nine headings in the order of the cells ReportRunLine fills, so the two lists have to change
// together. The first is empty because it stands over the warning mark.
QStringList RunHeadings(SpeedUnit unit)
{
    // The three speed headings carry the unit, so their cells can be bare numbers. A cell in
    // another unit has to name it itself.
    const QString name = UnitName(unit);
    return {QString(),
            QStringLiteral("Date and time"),
            QStringLiteral("Propeller"),
            QStringLiteral("RPM"),
            QStringLiteral("One way (%1)").arg(name),
            QStringLiteral("Other way (%1)").arg(name),
            QStringLiteral("Two-way (%1)").arg(name),
            QStringLiteral("Slip %"),
            QStringLiteral("Status")};
}

// A speed typed in `from`, in the report's unit.
QString ReportSpeed(double speed, SpeedUnit from, SpeedUnit to, char separator)
{
    // SpeedInUnit can throw ArithmeticError, and one odd speed must not stop the whole report.
    try {
        return LogFixed(SpeedInUnit(speed, from, to), separator);
    } catch (const ArithmeticError&) {
        // The speed as it was typed, with its own unit after it, because the heading above names
        // the report's unit.
        return LogNumber(speed, separator) + QLatin1Char(' ') + UnitName(from);
    }
}

// One run as a line of the runs table: the nine cells, and under them the warnings and the note in
// words.
report::RunLine ReportRunLine(const triallog::TrialRun& run, const QString& label, const ReportChoices& choices)
{
    const triallog::RunInput& in = run.input;
    const char sep = choices.separator;
    // The two-way speed as the runs table, the chart and the comparison's
    // best speed show it, so that a best speed is found among the runs.
    const std::optional<double> shown = triallog::TwoWaySpeedIn(in.unit, run.derived, choices.unit);
    // With no two-way speed in the report's unit, the run's derived figure is shown followed by
    // the name of the run's own unit, as ReportSpeed does for the one-way speeds.
    const QString twoWay =
        shown ? LogFixed(*shown, sep) : LogNumber(run.derived.twoWaySpeed, sep) + QLatin1Char(' ') + UnitName(in.unit);
    report::RunLine line;
    line.warned = !run.warnings.empty();
    // The T in the date and time becomes a space. A run with one way only leaves the other way's
    // cell empty rather than 0. The last cell joins kind and status: a counted cruise step reads
    // "cruise step", one with a status word reads "cruise step, one way" or the like, and a
    // counted run of another kind leaves the cell empty.
    line.cells = {line.warned ? report::WarningMark() : QString(),
                  LogText(in.dateTime).replace(QLatin1Char('T'), QLatin1Char(' ')),
                  label,
                  LogNumber(in.engineRpm, sep),
                  ReportSpeed(in.speedOneWay, in.unit, choices.unit, sep),
                  in.speedOtherWay ? ReportSpeed(*in.speedOtherWay, in.unit, choices.unit, sep) : QString(),
                  twoWay,
                  LogFixed(run.derived.slipPercent, sep),
                  in.kind == triallog::RunKind::Cruise
                      ? (QStringLiteral("cruise step") +
                         (RunStatusWord(run).isEmpty() ? QString() : QStringLiteral(", ") + RunStatusWord(run)))
                      : RunStatusWord(run)};
    // Each warning gets its full stop here and so becomes a sentence; the note is taken as it
    // stands. With neither, the text under the line is empty.
    QStringList words;
    for (const std::string& warning : run.warnings)
        words << LogText(warning) + QLatin1Char('.');
    if (!in.note.empty())
        words << QStringLiteral("Note: ") + LogText(in.note);
    line.below = words.join(QLatin1Char(' '));
    return line;
}

// Marks each propeller whose best two-way speed was reached by runs with a
// warning only: the best is of the counted runs, which may still have
// turned outside the WOT range. The runs are read a page at a time.
std::optional<triallog::LogFailure> MarkBestOnWarnedRuns(const triallog::TrialLog& log, std::int64_t setup,
                                                         std::int64_t runCount, std::vector<ShownRow>& comparison)
{
    // The fastest counted speed met so far for one propeller, and whether at least one run at
    // exactly that speed had no warning.
    struct Best {
        double kmh = 0;
        bool clean = false;
    };
    std::map<std::int64_t, Best> best;
    // 450 runs are read from offsets 0, 200 and 400. A count of 0 reads nothing, and then no row
    // is marked.
    for (std::int64_t offset = 0; offset < runCount; offset += kRunsPerScan) {
        const auto page = log.runs(setup, offset, kRunsPerScan);
        if (!page.value)
            return page.failure;
        for (const triallog::TrialRun& run : *page.value) {
            // A run that is one way or set aside can neither be the best nor clear the mark of one
            // that is.
            if (run.status != triallog::RunStatus::Counted)
                continue;
            const bool clean = run.warnings.empty();
            // Compared in km/h because the runs of one propeller may have been typed in different
            // units.
            const double kmh = run.derived.twoWayKmhExact;
            // Adds an entry for a propeller's first counted run. For a later run nothing is added
            // and the iterator points at the entry already there, which is compared below.
            const auto [at, added] = best.try_emplace(run.input.propellerId, Best{kmh, clean});
            if (added)
                continue;
            // A faster run replaces both fields, so a clean but slower run no longer helps. At
            // equal speed one clean run is enough. Runs of 70 with a warning and 65 without leave
            // the propeller marked; a second run of 70 without a warning clears it, whichever
            // order they come in.
            if (kmh > at->second.kmh)
                at->second = {kmh, clean};
            else if (kmh == at->second.kmh)
                at->second.clean = at->second.clean || clean;
        }
    }
    for (ShownRow& row : comparison) {
        const auto at = best.find(row.id);
        // Set for each row, true or false, so a propeller without counted runs ends up unmarked.
        // The row's id has to be the propeller's id, as that is the key of the map.
        row.warning = at != best.end() && !at->second.clean;
    }
    return std::nullopt;
}

// The propellers of the comparison, by label, as PropellerRow gives them,
// and every propeller's label by id.
std::optional<triallog::LogFailure> ReadPropellers(const triallog::TrialLog& log, const ReportChoices& choices,
                                                   report::ReportContent& content,
                                                   std::map<std::int64_t, QString>& labels)
{
    const auto propellers = log.propellers();
    if (!propellers.value)
        return propellers.failure;
    for (const triallog::Propeller& p : *propellers.value) {
        // Kept for propellers outside the comparison too: their runs are still listed, and
        // FetchRunLines looks their labels up here.
        labels[p.id] = LogText(p.label);
        // Needs content.comparison to be filled already; with no rows there, no propeller would be
        // listed.
        const bool compared = std::any_of(
            content.comparison.begin(), content.comparison.end(), [&p](const ShownRow& r) { return r.id == p.id; });
        if (compared)
            content.propellers.push_back(PropellerRow(p, choices.separator));
    }
    return std::nullopt;
}

// Each purpose's answer with what it lacks, then the pitch advice.
std::optional<triallog::LogFailure> ReadWhichPropeller(const triallog::TrialLog& log, const ReportChoices& choices,
                                                       report::ReportContent& content)
{
    const char sep = choices.separator;
    const auto answer = log.whichPropeller(choices.setup, choices.unit, kReportCruiseRpm, sep);
    if (!answer.value)
        return answer.failure;
    for (const PurposeAnswer& purpose : answer.value->purposes) {
        // A sentence that lacks two things gets them added at its end, as in " Missing: fuel flow;
        // a second run."
        QString line = LogText(purpose.sentence);
        if (!purpose.missing.empty()) {
            QStringList missing;
            for (const std::string& m : purpose.missing)
                missing << LogText(m);
            line += QStringLiteral(" Missing: %1.").arg(missing.join(QStringLiteral("; ")));
        }
        content.whichPropeller << line;
    }
    for (const std::string& advice : answer.value->pitchAdvice)
        content.whichPropeller << LogText(advice) + QLatin1Char('.');
    return std::nullopt;
}

// Fills the headings of the cruise table, a row for each point of each propeller's curve, and a
// note for each curve whose best point has an economy.
std::optional<triallog::LogFailure> ReadCruise(const triallog::TrialLog& log, const ReportChoices& choices,
                                               const triallog::BoatSetup& setup, report::ReportContent& content)
{
    const char sep = choices.separator;
    const EconomyUnit economy = EconomyUnitFor(choices.unit);
    const QString economyName = QString::fromUtf8(EconomyUnitName(economy));
    const auto cruise = log.cruise(choices.setup, choices.unit, economy);
    if (!cruise.value)
        return cruise.failure;
    const QString unit = UnitName(choices.unit);
    content.cruiseHeadings = {QStringLiteral("Propeller"),
                              QStringLiteral("RPM"),
                              QStringLiteral("Speed (%1)").arg(unit),
                              QStringLiteral("Fuel flow (l/h)"),
                              QStringLiteral("Economy (%1)").arg(economyName),
                              QStringLiteral("Steps")};
    // The range on a tank is a distance, so it takes the unit that belongs to the speeds: miles
    // for mph, nautical miles for knots, otherwise km.
    const QString distance = choices.unit == SpeedUnit::Mph     ? QStringLiteral("miles")
                             : choices.unit == SpeedUnit::Knots ? QStringLiteral("nautical miles")
                                                                : QStringLiteral("km");
    for (const triallog::PropellerCruise& curve : *cruise.value) {
        const QString label = LogText(curve.label);
        // A point without fuel flow or economy keeps its row and leaves those cells empty, so the
        // six cells stay under their headings.
        for (const triallog::CruisePoint& point : curve.points)
            content.cruiseRows.push_back(
                {label,
                 LogNumber(WholeRpm(point.engineRpm), sep),
                 LogFixed(point.speed, sep),
                 point.litresPerHour ? LogFixed(RoundTo2Decimals(*point.litresPerHour), sep) : QString(),
                 point.economy ? LogFixed(RoundTo2Decimals(*point.economy), sep) : QString(),
                 QString::number(point.steps)});
        // Both tests are needed: a curve may have no best point, and a best point may have no
        // economy to name.
        if (curve.best && curve.best->economy) {
            QString note = QStringLiteral("%1: best economy %2 %3 at %4 RPM, %5 %6")
                               .arg(label,
                                    LogFixed(RoundTo2Decimals(*curve.best->economy), sep),
                                    economyName,
                                    LogNumber(WholeRpm(curve.best->engineRpm), sep),
                                    LogFixed(curve.best->speed, sep),
                                    unit);
            // The range joins the note when the curve has one and the setup gives a tank size, as
            // the sentence names both.
            if (curve.rangeOnTank && setup.tankLitres)
                note += QStringLiteral("; a full tank of %1 l goes %2 %3 there")
                            .arg(LogNumber(*setup.tankLitres, sep),
                                 LogFixed(RoundTo2Decimals(*curve.rangeOnTank), sep),
                                 distance);
            content.cruiseNotes << note + QLatin1Char('.');
        }
    }
    return std::nullopt;
}

// Fills the hole shot table with a row for each propeller: how many there were, then best and
// average times to plane and to a set speed.
std::optional<triallog::LogFailure> ReadHoleShots(const triallog::TrialLog& log, const ReportChoices& choices,
                                                  report::ReportContent& content)
{
    const char sep = choices.separator;
    const QString unit = UnitName(choices.unit);
    // The same speed goes into the log's query and into the last two headings, so the headings
    // name what was really timed.
    const double toSpeed = triallog::DefaultHoleShotSpeed(choices.unit);
    const auto shots = log.holeShotFigures(choices.setup, toSpeed, choices.unit);
    if (!shots.value)
        return shots.failure;
    const QString to = QStringLiteral("0 to %1 %2").arg(LogNumber(toSpeed, sep), unit);
    content.holeShotHeadings = {QStringLiteral("Propeller"),
                                QStringLiteral("Hole shots"),
                                QStringLiteral("To plane, best (s)"),
                                QStringLiteral("To plane, average (s)"),
                                QStringLiteral("%1, best (s)").arg(to),
                                QStringLiteral("%1, average (s)").arg(to)};
    // Times that do not exist give an empty cell, since a 0 would read as a time. The flag picks
    // the best or the average of the two figures.
    const auto seconds = [sep](const std::optional<TimeFigures>& figures, bool best) {
        return figures ? LogFixed(RoundTo2Decimals(best ? figures->best : figures->average), sep) : QString();
    };
    for (const triallog::PropellerHoleShots& row : *shots.value)
        content.holeShotRows.push_back({LogText(row.label),
                                        QString::number(row.holeShots),
                                        seconds(row.toPlane, true),
                                        seconds(row.toPlane, false),
                                        seconds(row.toSpeed, true),
                                        seconds(row.toSpeed, false)});
    return std::nullopt;
}

// Which propeller, the Cruise table and the hole shots; the log's failure
// when they cannot be read.
std::optional<triallog::LogFailure> ReadBeyondTopSpeed(const triallog::TrialLog& log, const ReportChoices& choices,
                                                       const triallog::BoatSetup& setup, report::ReportContent& content)
{
    // The first part that fails ends the reading. What earlier parts put into content stays there,
    // but the callers return the failure before painting it.
    if (auto failure = ReadWhichPropeller(log, choices, content))
        return failure;
    if (auto failure = ReadCruise(log, choices, setup, content))
        return failure;
    return ReadHoleShots(log, choices, content);
}

// Reads the report's content from the log; the log's message when it
// cannot be read.
std::optional<QString> ReadReportContent(const triallog::TrialLog& log, const ReportChoices& choices,
                                         report::ReportContent& content, std::map<std::int64_t, QString>& labels)
{
    // The first failure met. Later ones do not replace it, so the message names where the trouble
    // began.
    std::optional<triallog::LogFailure> first;
    // Keeps the first failure and answers whether there was one. It serves both as the callback
    // given to ComparisonRows and ChartOfSetup and as the test on results read directly here.
    const FailureSeen failed = [&first](const std::optional<triallog::LogFailure>& failure) {
        if (failure && !first)
            first = failure;
        return failure.has_value();
    };
    // Read before all else, because its name, WOT range and tank are used further down. Without it
    // there is nothing to report on.
    const auto setup = log.setup(choices.setup);
    if (!setup.value)
        return RefusedBecause(*setup.failure);
    content.title = QStringLiteral("Propeller test report: ") + LogText(setup.value->name);
    content.setupInWords = SetupInWords(*setup.value, choices.separator);
    content.unitName = UnitName(choices.unit);
    content.printed = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    content.comparisonHeadings = ComparisonHeadings(choices.unit);
    // Has to come before MarkBestOnWarnedRuns, which sets the warning of these rows, and before
    // ReadPropellers, which looks for their ids.
    content.comparison =
        ComparisonRows(log, choices.setup, choices.unit, choices.sortBy, choices.descending, choices.separator, failed);
    const auto count = log.runCount(choices.setup);
    if (!failed(count.failure))
        content.runCount = *count.value;
    // From here each step is skipped once a failure is known, as it would build on content that is
    // incomplete.
    if (!first)
        failed(MarkBestOnWarnedRuns(log, choices.setup, content.runCount, content.comparison));
    if (!first)
        failed(ReadPropellers(log, choices, content, labels));
    if (!first)
        failed(ReadBeyondTopSpeed(log, choices, *setup.value, content));
    SetupChart chart = ChartOfSetup(log, choices.setup, choices.unit, failed);
    // Covers the chart as well, so past this line everything has been read without a failure.
    if (first)
        return RefusedBecause(*first);
    content.summaryLines = ReportSummaryLines(log, choices);
    content.runHeadings = RunHeadings(choices.unit);
    content.chart.setDecimalSeparator(choices.separator);
    content.chart.setSpeedUnit(content.unitName);
    content.chart.setWotRange(setup.value->wotFrom, setup.value->wotTo);
    content.chart.setNote(chart.note);
    content.chart.setSeries(std::move(chart.series));
    return std::nullopt;
}

// Makes the function FlowReport calls for runs. It copies the choices but refers to the log and
// the labels, so both must outlive it; the callers keep the labels in a local of their own. Each
// call appends a line for each run read and gives back the failure's text if the log cannot be
// read.
report::RunFetch FetchRunLines(const triallog::TrialLog& log, const ReportChoices& choices,
                               const std::map<std::int64_t, QString>& labels)
{
    return [&log, choices, &labels](
               std::int64_t offset, std::int64_t limit, std::vector<report::RunLine>& lines) -> std::optional<QString> {
        const auto page = log.runs(choices.setup, offset, limit);
        if (!page.value)
            return RefusedBecause(*page.failure);
        for (const triallog::TrialRun& run : *page.value) {
            // A propeller id without a label leaves the cell empty and does not stop the report.
            const auto label = labels.find(run.input.propellerId);
            lines.push_back(ReportRunLine(run, label != labels.end() ? label->second : QString(), choices));
        }
        return std::nullopt;
    };
}

// Lets FlowReport paint on the pages of a PDF. It refers to the writer, which has to outlive it.
class PdfSurface : public report::ReportSurface {
public:
    // The painter begins here, so page size, margins and resolution have to be set on the writer
    // before this object is made.
    explicit PdfSurface(QPdfWriter& pdf) : m_pdf(pdf), m_painter(&pdf) {}
    QPainter& painter() override { return m_painter; }
    void nextPage() override { m_pdf.newPage(); }
    void painted(const QString& /*text*/) override {}
    void end() { m_painter.end(); }

private:
    QPdfWriter& m_pdf;
    QPainter m_painter;
};

// Lets FlowReport paint on images, one at a time: nextPage hands over the finished page and begins
// another. The last page has no nextPage after it, so the caller has to call end.
class ImageSurface : public report::ReportSurface {
public:
    ImageSurface(double scale, int count, const ReportPageDone& done) : m_scale(scale), m_done(done)
    {
        // The total is known from the counting pass. The number starts at 0 and start raises it,
        // so the first page is 1.
        m_page.count = count;
        start();
    }
    QPainter& painter() override { return m_painter; }
    void nextPage() override
    {
        end();
        start();
    }
    void painted(const QString& text) override { m_page.texts << text; }
    void end()
    {
        // The painter has to let go of the image before it is handed over. The receiver gets a
        // reference to a page that is reused afterwards, so it must copy what it wants to keep.
        m_painter.end();
        m_done(m_page);
        m_page.texts.clear();
    }

private:
    void start()
    {
        ++m_page.number;
        m_page.image = QImage(static_cast<int>(report::kPageWidth * m_scale),
                              static_cast<int>(report::kPageHeight * m_scale),
                              QImage::Format_RGB32);
        // Dots per inch divided by the metres in an inch: 150 at a scale of 2 gives 300 / 0.0254,
        // cut to 11811.
        const int dotsPerMetre = static_cast<int>(report::kResolution * m_scale / 0.0254);
        m_page.image.setDotsPerMeterX(dotsPerMetre);
        m_page.image.setDotsPerMeterY(dotsPerMetre);
        // A new QImage has undefined pixels, so it needs a ground before anything is painted.
        m_page.image.fill(Qt::white);
        m_painter.begin(&m_page.image);
        // QPainter::begin resets the painter's state, so the hint and the scale are set again for
        // each page.
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.scale(m_scale, m_scale);
    }

    double m_scale;
    // A reference, not a copy: the function given to the constructor must live as long as the
    // surface.
    const ReportPageDone& m_done;
    ReportPage m_page;
    QPainter m_painter;
};

}  // namespace

QStringList ReportSummaryLines(const triallog::TrialLog& log, const ReportChoices& choices)
{
    // Failures met here are passed to a callback that drops them, so a summary that cannot be read
    // does not stop the report.
    const ComparisonWords words =
        ComparisonInWords(log, choices.setup, choices.unit, choices.separator, [](const auto&) { return false; });
    QStringList lines;
    for (const QString& line : {words.counts, words.verdict, words.cupNote})
        if (!line.isEmpty())
            lines << line;
    // A failed question gives no line, just as the answer no does.
    if (const auto differ = log.loadsDiffer(choices.setup); differ.value && *differ.value)
        lines << QString::fromUtf8(triallog::kMixedLoadsNotice) + QLatin1Char('.');
    return lines;
}

QString RunStatusWord(const triallog::TrialRun& run)
{
    return run.status == triallog::RunStatus::Counted ? QString() : StatusWord(run.status);
}

std::optional<QString> WriteTrialLogReport(const triallog::TrialLog& log, const ReportChoices& choices,
                                           const QString& path)
{
    report::ReportContent content;
    std::map<std::int64_t, QString> labels;
    if (auto problem = ReadReportContent(log, choices, content, labels))
        return problem;
    // Refers to log and labels, so labels must stay alive and unchanged until the second
    // FlowReport has ended.
    const report::RunFetch fetch = FetchRunLines(log, choices, labels);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString());
    {
        // The block ends the life of the writer and its surface before the commit, so nothing is
        // still writing to the file by then.
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the painter's origin is the corner of the sheet, as it is on the images.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(report::kResolution);
        pdf.setTitle(content.title);
        pdf.setCreator(QStringLiteral("Velkaro"));
        // Without a surface this pass only counts. The foot of the first page already names the
        // total, so it must be known before painting. The runs are read from the log once in each
        // pass.
        const report::FlowOutcome counted = report::FlowReport(content, fetch, pdf, nullptr, 0);
        if (counted.failure)
            return counted.failure;
        PdfSurface surface(pdf);
        const report::FlowOutcome painted = report::FlowReport(content, fetch, pdf, &surface, counted.pages);
        // Ending the painter completes the PDF, so it has to happen before the commit.
        surface.end();
        // The unfinished file is left unwritten.
        if (painted.failure)
            return painted.failure;
    }
    // QSaveFile puts the new file in place only here. Each return before this line leaves a file
    // already at the path as it was.
    if (!file.commit())
        return QStringLiteral("Cannot write %1: %2.").arg(QDir::toNativeSeparators(path), file.errorString());
    return std::nullopt;
}

std::optional<QString> PaintTrialLogReport(const triallog::TrialLog& log, const ReportChoices& choices, double scale,
                                           const ReportPageDone& done)
{
    report::ReportContent content;
    std::map<std::int64_t, QString> labels;
    if (auto problem = ReadReportContent(log, choices, content, labels))
        return problem;
    const report::RunFetch fetch = FetchRunLines(log, choices, labels);
    // One pixel is enough, as nothing is shown from this image: it only gives FlowReport a paint
    // device of the PDF's resolution. It has the same resolution whatever the scale, and both
    // passes are given it, so they agree on the number of pages.
    QImage metrics(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = static_cast<int>(report::kResolution / 0.0254);
    metrics.setDotsPerMeterX(dotsPerMetre);
    metrics.setDotsPerMeterY(dotsPerMetre);
    const report::FlowOutcome counted = report::FlowReport(content, fetch, metrics, nullptr, 0);
    if (counted.failure)
        return counted.failure;
    // Begins page 1 at once, so a painter is ready when FlowReport first asks for it.
    ImageSurface surface(scale, counted.pages, done);
    const report::FlowOutcome painted = report::FlowReport(content, fetch, metrics, &surface, counted.pages);
    // Hands over the last page. This happens after a failure too, so the receiver may have had
    // pages although a failure is returned.
    surface.end();
    return painted.failure;
}

}  // namespace velkaro::ui
