#include <QApplication>

#include "error_report.h"
#include "main_window.h"
#include "window_set.h"

#ifdef VELKARO_FIRST_PAINT_PROBE
#include "first_paint_probe.h"
#endif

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
#ifdef VELKARO_FIRST_PAINT_PROBE
    // Only in the start-up benchmark's build (bench/): the installed program
    // has no switch that ends it.
    velkaro::bench::FirstPaintProbe::Install(Form1);
#endif
    Form1->show();
    const int status = application.exec();
    velkaro::ui::DestroyWindowSet();
    return status;
}
