#include "log_commands.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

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
    if (opened.notice) {
        errors << "velkaro-log: " << *opened.notice << "\n";
    }
    return std::move(opened.log);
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
    out.flush();
    if (!out) {
        errors << "velkaro-log: the runs could not be written to standard output\n";
        return 1;
    }
    return 0;
}

int ImportLog(const std::filesystem::path& log, const std::filesystem::path& csv, std::ostream& out,
              std::ostream& errors)
{
    std::string text;
    const std::string name = csv == "-" ? std::string("standard input") : csv.string();
    {
        std::ifstream file;
        std::istream* in = &std::cin;
        if (csv != "-") {
            std::error_code error;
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
        text.resize(static_cast<std::size_t>(kMaxCsvBytes) + 1);
        in->read(text.data(), kMaxCsvBytes + 1);
        text.resize(static_cast<std::size_t>(in->gcount()));
        if (static_cast<std::streamsize>(text.size()) > kMaxCsvBytes) {
            errors << "velkaro-log: " << name << ": the file is larger than 64 MB; not a test log CSV\n";
            return 1;
        }
    }
    const std::size_t headerEnd = text.find('\n');
    const char decimal = text.substr(0, headerEnd).find(';') != std::string::npos ? ',' : '.';
    const auto opened = OpenLog(log, errors);
    if (!opened) {
        return 1;
    }
    const triallog::ImportOutcome outcome = opened->importCsv(text, decimal);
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
    out << (outcome.added == 1 ? std::string("1 run was") : std::to_string(outcome.added) + " runs were")
        << " added to the log.\n";
    return 0;
}

}  // namespace velkaro::cli
