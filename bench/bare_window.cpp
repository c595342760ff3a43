// The cheapest Qt Widgets program worth comparing with: one fixed-size main
// window with a menu bar and a few line edits, measured to its first frame by
// the same hook as Velkaro.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

#include "first_paint_probe.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.menuBar()->addMenu(QStringLiteral("&Menu"))->addAction(QStringLiteral("&Quit"), &window, &QWidget::close);
    auto* client = new QWidget(&window);
    client->setFixedSize(782, 535);
    for (int i = 0; i < 5; ++i) {
        auto* edit = new QLineEdit(QStringLiteral("0"), client);
        edit->setGeometry(0, 32 * i, 81, 21);
    }
    window.setCentralWidget(client);
    velkaro::bench::FirstPaintProbe::Install(&window);
    window.show();
    return application.exec();
}
