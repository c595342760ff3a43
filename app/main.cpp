#include <QApplication>

#include "error_report.h"
#include "main_window.h"
#include "window_set.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    velkaro::app::SetUpApplication(application);
    velkaro::ui::CreateWindowSet();
    Form1->show();
    const int status = application.exec();
    velkaro::ui::DestroyWindowSet();
    return status;
}
