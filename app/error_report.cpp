/*
 * Gives the application its identity, icon, substitute fonts and error box. Text handed to the
 * reporter registered during set-up becomes a QString, gains a closing stop where needed and
 * appears in the platform's error box under the application title. Saving is prepared first,
 * before any other set-up step.
 */
#include "error_report.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "command_guard.h"
#include "look.h"
#include "platform/built_in_pixels.h"
#include "platform/message_box.h"
#include "velkaro/files/alignment_file.h"

namespace velkaro::app {

QString WithFullStop(const QString& message)
{
    // The empty check must come first, as back() needs at least one character. The comparison is
    // by code unit: '.' is 46, so ')' (41) stays bare and 'w' (119) gains a stop.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorReport(const QString& message)
{
    ui::ShowErrorBox(QString::fromLatin1(kApplicationTitle), WithFullStop(message));
}

void SetUpApplication(QApplication& application)
{
    // A save past `ulimit -f` is then reported instead of ending the program.
    files::PrepareProcessForSaving();
    application.setApplicationName(QStringLiteral("velkaro"));
    application.setOrganizationName(QStringLiteral("Velkaro"));
    application.setOrganizationDomain(QStringLiteral("velkaro.example"));
    application.setApplicationVersion(QStringLiteral(VELKARO_FILE_VERSION));
    application.setProperty("productName", QStringLiteral("VELKARO"));
    application.setProperty("productVersion", QStringLiteral(VELKARO_PRODUCT_VERSION));
    application.setProperty("comments", QStringLiteral("FreeWare"));
    application.setDesktopFileName(QStringLiteral("example.velkaro.Velkaro"));
    // Built in decoded: a PNG would be decoded at every start.
    const QImage icon(reinterpret_cast<const uchar*>(ui::kIconPixels.pixels),
                      ui::kIconPixels.width,
                      ui::kIconPixels.height,
                      ui::kIconPixels.bytesPerLine(),
                      QImage::Format_ARGB32);
    // Pixmaps need a living QApplication, which the reference parameter ensures.
    application.setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    ui::InstallFontSubstitutes();
    ui::SetErrorReporter([](const std::string& message) { ShowErrorReport(QString::fromStdString(message)); });
}

}  // namespace velkaro::app
