#pragma once

// What the pages of the test log share with the frame that keeps them: the
// log open (velkaro::triallog), the setup chosen, the unit speeds are shown
// in and the decimal separator numbers are read and written with. The frame
// (TTrialLogForm) owns it and changes it; the pages only read it, so a page
// never holds a setup or a log of its own that could fall out of step.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "velkaro/core/planner.h"  // SpeedUnit

namespace velkaro::triallog {
class TrialLog;
struct LikeForLike;
struct LogFailure;
}  // namespace velkaro::triallog

namespace velkaro::ui {

class TrialLogContext {
public:
    TrialLogContext();
    ~TrialLogContext();
    TrialLogContext(const TrialLogContext&) = delete;
    TrialLogContext& operator=(const TrialLogContext&) = delete;

    // None until the first log is opened.
    triallog::TrialLog* log() const { return m_log.get(); }
    void setLog(std::unique_ptr<triallog::TrialLog> log);
    // A log is open and may be changed.
    bool writable() const;

    // 0 when the log has no setup yet.
    std::int64_t setup() const { return m_setup; }
    void setSetup(std::int64_t setup) { m_setup = setup; }

    SpeedUnit unit() const { return m_unit; }
    void setUnit(SpeedUnit unit) { m_unit = unit; }
    QString unitName() const;

    // What the figures are narrowed to: runs made alike (none set: all).
    const triallog::LikeForLike& filter() const { return *m_filter; }
    void setFilter(const triallog::LikeForLike& filter);

    char separator() const { return m_separator; }
    void setSeparator(char separator) { m_separator = separator; }

    // 5500 -> "5500", 1.87 -> "1,87" with ','.
    QString number(double value) const;
    // A speed or a slip: always 2 decimals, as the planner's speed column.
    QString fixed(double value) const;
    std::optional<double> readNumber(const QString& text) const;

    // Reports a failure of the log; true when there was one.
    bool failed(const std::optional<triallog::LogFailure>& failure) const;

private:
    std::unique_ptr<triallog::TrialLog> m_log;
    std::int64_t m_setup = 0;
    SpeedUnit m_unit = SpeedUnit::Kmh;
    std::unique_ptr<triallog::LikeForLike> m_filter;
    char m_separator = '.';
};

}  // namespace velkaro::ui
