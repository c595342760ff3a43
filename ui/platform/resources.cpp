/*
 * Reads a whole resource into memory; the file closes when `file` leaves scope.
 */
#include "platform/resources.h"

#include <QFile>

namespace velkaro::ui {

QByteArray ReadResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace velkaro::ui
