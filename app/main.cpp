#include <QApplication>

#include "error_report.h"
#include "first_paint_probe.h"
#include "main_window.h"
#include "window_set.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    velkaro::app::SetUpApplication(application);
    velkaro::ui::CreateWindowSet();
    velkaro::app::FirstPaintProbe::Install(Form1);
    Form1->show();
    const int status = application.exec();
    velkaro::ui::DestroyWindowSet();
    return status;
}
