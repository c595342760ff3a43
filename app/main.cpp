#include <QApplication>
#include <QTimer>

#include "error_report.h"
#include "main_window.h"
#include "window_set.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    velkaro::app::SetUpApplication(application);
    velkaro::ui::CreateWindowSet();
    Form1->show();
    // Start-up measurements end the program once the main window is up.
    if (qEnvironmentVariableIsSet("VELKARO_QUIT_AFTER_SHOW"))
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    const int status = application.exec();
    velkaro::ui::DestroyWindowSet();
    return status;
}
