/*
 * Holds the state the test log's pages share and wraps the number helpers so that they use the
 * chosen unit and separator.
 */
#include "trial_log/trial_log_context.h"

#include "command_guard.h"
#include "trial_log/shown_rows.h"
#include "velkaro/core/number_text.h"
#include "velkaro/log/trial_log.h"

namespace velkaro::ui {

// The filter exists from the start, because filter() dereferences it unchecked.
TrialLogContext::TrialLogContext() : m_filter(std::make_unique<triallog::LikeForLike>()) {}

void TrialLogContext::setFilter(const triallog::LikeForLike& filter) { *m_filter = filter; }

// Defined here because the header only declares the owned types, and deleting them needs their
// full definitions.
TrialLogContext::~TrialLogContext() = default;

// Destroys the log held before, so pointers taken from log() earlier become invalid.
void TrialLogContext::setLog(std::unique_ptr<triallog::TrialLog> log) { m_log = std::move(log); }

bool TrialLogContext::writable() const { return m_log && !m_log->readOnly(); }

QString TrialLogContext::unitName() const { return UnitName(m_unit); }

QString TrialLogContext::number(double value) const { return LogNumber(value, m_separator); }

QString TrialLogContext::fixed(double value) const { return LogFixed(value, m_separator); }

std::optional<double> TrialLogContext::readNumber(const QString& text) const
{
    return ReadNumber(text.toStdString(), m_separator);
}

bool TrialLogContext::failed(const std::optional<triallog::LogFailure>& failure) const
{
    if (!failure)
        return false;
    ReportError(failure->message);
    return true;
}

}  // namespace velkaro::ui
