/*
 * Runs the log's CSV export and import and turns what comes back into messages and an exit code, 0
 * or 1. Both open the log through one helper that prints its own reason, so a null result needs
 * only a `return 1`. An export has its whole text before any of it is written; an import holds the
 * whole CSV in memory before the log is opened, then checks the outcome in order: failure,
 * rejected lines, missing names, success. Results go to `out`, reasons and notices to `errors`.
 */
#include "log_commands.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "velkaro/log/trial_log.h"

namespace velkaro::cli {
namespace {

// A season's CSV is kilobytes; anything near this is not one.
constexpr std::streamsize kMaxCsvBytes = 64 << 20;

std::unique_ptr<triallog::TrialLog> OpenLog(const std::filesystem::path& log, std::ostream& errors)
{
    triallog::OpenOutcome opened = triallog::TrialLog::Open(log, triallog::OpenMode::OpenExisting);
    if (!opened.log) {
        errors << "velkaro-log: " << opened.failure->message << "\n";
        return nullptr;
    }
    // A notice does not stop the command: the log is still returned. It goes to `errors`, so an
    // export's CSV stays free of it.
    if (opened.notice) {
        errors << "velkaro-log: " << *opened.notice << "\n";
    }
    // The move is needed: `opened.log` is a member, not a local variable, so a plain return would
    // try to copy the unique_ptr.
    return std::move(opened.log);
}

std::string Counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A name from the file on a terminal: a control byte (an escape) could
// rewrite what the terminal shows, so it is shown as a question mark.
std::string Listed(const std::vector<std::string>& names)
{
    std::string listed;
    // Each name is copied, so the masking below leaves the caller's list as it was.
    for (std::string name : names) {
        for (char& c : name) {
            // Without the cast, the bytes of a UTF-8 letter such as "é" (C3 A9) would be negative
            // where char is signed, fall below 0x20 and turn into question marks.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                c = '?';
            }
        }
        listed += (listed.empty() ? "" : ", ") + ("\"" + name + "\"");
    }
    return listed;
}

// Expects at least one record. Setups A and B and propeller P give: the file names 2 setups and 1
// propeller this log does not have: setups "A", "B", propeller "P".
std::string MissingText(const std::vector<triallog::MissingRecord>& missing)
{
    std::vector<std::string> setups;
    std::vector<std::string> propellers;
    for (const triallog::MissingRecord& record : missing) {
        (record.kind == triallog::MissingRecord::Kind::Setup ? setups : propellers).push_back(record.name);
    }
    std::string text = "the file names ";
    if (!setups.empty()) {
        text += Counted(setups.size(), "setup", "setups");
    }
    if (!propellers.empty()) {
        text += (setups.empty() ? "" : " and ") + Counted(propellers.size(), "propeller", "propellers");
    }
    text += " this log does not have: ";
    if (!setups.empty()) {
        text += (setups.size() == 1 ? "setup " : "setups ") + Listed(setups);
    }
    if (!propellers.empty()) {
        text += (setups.empty() ? "" : ", ") + std::string(propellers.size() == 1 ? "propeller " : "propellers ") +
                Listed(propellers);
    }
    return text;
}

std::string AddedText(const triallog::ImportOutcome& outcome)
{
    std::string text;
    if (outcome.createdSetups > 0 || outcome.createdPropellers > 0) {
        if (outcome.createdSetups > 0) {
            text += Counted(static_cast<std::size_t>(outcome.createdSetups), "setup", "setups");
        }
        if (outcome.createdPropellers > 0) {
            text += (text.empty() ? "" : " and ") +
                    Counted(static_cast<std::size_t>(outcome.createdPropellers), "propeller", "propellers");
        }
        // The verb follows the sum of both counts: one setup alone "was created", one setup and
        // one propeller "were created".
        text += outcome.createdSetups + outcome.createdPropellers == 1 ? " was created; " : " were created; ";
    }
    text += outcome.added == 1 ? std::string("1 run was") : std::to_string(outcome.added) + " runs were";
    text += " added to the log";
    if (outcome.skipped > 0) {
        text += outcome.skipped == 1 ? std::string(", 1 was") : ", " + std::to_string(outcome.skipped) + " were";
        text += " already in the log and skipped";
    }
    return text + ".";
}

}  // namespace

int ExportLog(const std::filesystem::path& log, std::ostream& out, std::ostream& errors)
{
    const auto opened = OpenLog(log, errors);
    if (!opened) {
        return 1;
    }
    const triallog::Outcome<std::string> csv = opened->exportCsv(std::nullopt, '.');
    if (!csv.value) {
        errors << "velkaro-log: " << csv.failure->message << "\n";
        return 1;
    }
    out << *csv.value;
    // Flushed before the test because a full disk or a closed pipe may show only when the buffered
    // text is really written.
    out.flush();
    if (!out) {
        errors << "velkaro-log: the runs could not be written to standard output\n";
        return 1;
    }
    return 0;
}

int ImportLog(const std::filesystem::path& log, const std::filesystem::path& csv,
              const triallog::ImportChoices& choices, std::ostream& out, std::ostream& errors)
{
    std::string text;
    // A path is compared as it is spelled, so "-" is standard input while "./-" is a file of that
    // name.
    const std::string name = csv == "-" ? std::string("standard input") : csv.string();
    {
        std::ifstream file;
        std::istream* in = &std::cin;
        if (csv != "-") {
            std::error_code error;
            // The error_code overloads report through `error` instead of throwing, so a path that
            // cannot be examined ends in a message and exit code 1.
            if (!std::filesystem::is_regular_file(csv, error)) {
                errors << "velkaro-log: " << name
                       << (std::filesystem::exists(csv, error) ? ": is not a regular file\n"
                                                               : ": the file does not exist\n");
                return 1;
            }
            file.open(csv, std::ios::binary);
            if (!file) {
                errors << "velkaro-log: " << name << ": the file cannot be read\n";
                return 1;
            }
            in = &file;
        }
        // One byte more than the limit is asked for, which tells a full-size file from a larger
        // one: 67,108,864 bytes pass, 67,108,865 are refused. A shorter file ends the read early
        // and sets the stream's fail bit, so the length comes from gcount() and not from the
        // stream's state.
        text.resize(static_cast<std::size_t>(kMaxCsvBytes) + 1);
        in->read(text.data(), kMaxCsvBytes + 1);
        text.resize(static_cast<std::size_t>(in->gcount()));
        if (static_cast<std::streamsize>(text.size()) > kMaxCsvBytes) {
            errors << "velkaro-log: " << name << ": the file is larger than 64 MB; not a test log CSV\n";
            return 1;
        }
    }
    // Opened only now, so a CSV that is absent or too large ends the command before the log is
    // touched.
    const auto opened = OpenLog(log, errors);
    if (!opened) {
        return 1;
    }
    // The file's separators are its own; '.' only shapes the header a file
    // without one is told to start with.
    const triallog::ImportOutcome outcome = opened->importCsv(text, '.', {}, choices);
    if (outcome.failure) {
        errors << "velkaro-log: " << outcome.failure->message << "\n";
        return 1;
    }
    if (!outcome.rejected.empty()) {
        for (const triallog::RejectedLine& line : outcome.rejected) {
            errors << "velkaro-log: " << name << ":" << line.line << ": " << line.reason << "\n";
        }
        errors << "velkaro-log: nothing was added to " << log.string() << "\n";
        return 1;
    }
    // With `createMissing` set, a filled `missing` list is no obstacle and the import counts as
    // done.
    if (!outcome.missing.empty() && !choices.createMissing) {
        errors << "velkaro-log: " << name << ": " << MissingText(outcome.missing)
               << "; give --create-missing to create them\n";
        errors << "velkaro-log: nothing was added to " << log.string() << "\n";
        return 1;
    }
    out << AddedText(outcome) << "\n";
    return 0;
}

}  // namespace velkaro::cli
