#pragma once

#include <QByteArray>
#include <QString>

namespace velkaro::ui {

// A file compiled into the program (":/text/engines.txt"); empty if missing.
QByteArray ReadResource(const QString& path);

}  // namespace velkaro::ui
