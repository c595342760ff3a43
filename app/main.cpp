#include <QApplication>

#include "error_report.h"
#include "first_paint_probe.h"
#include "main_window.h"
#include "window_set.h"

#ifdef Q_OS_WIN
#include <windows.h>

namespace {

// Held while the program runs, in this session and machine-wide: the
// installer and the uninstaller look for them and refuse to replace or
// remove files in use. Windows drops them when the process ends, however
// it ends.
void AnnounceRunning()
{
    CreateMutexW(nullptr, FALSE, L"VelkaroRunning");
    CreateMutexW(nullptr, FALSE, L"Global\\VelkaroRunning");
}

}  // namespace
#endif

int main(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    AnnounceRunning();
    // The notes' texts are condensed to fit their boxes by font stretch, which
    // Windows' GDI font engine ignores (they were cut off); Qt's FreeType
    // engine draws the program's own fonts with the stretch, as on Linux.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
    QApplication application(argc, argv);
    velkaro::app::SetUpApplication(application);
    velkaro::ui::CreateWindowSet();
    velkaro::app::FirstPaintProbe::Install(Form1);
    Form1->show();
    const int status = application.exec();
    velkaro::ui::DestroyWindowSet();
    return status;
}
