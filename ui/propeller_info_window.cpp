#include "propeller_info_window.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include "look.h"
#include "pictures_window.h"
#include "window_set.h"

namespace velkaro::ui {

namespace {

const SecondaryWindow::Frame kFrame = {
    "Velkaro V1.2eng - Propeller info",
    {739, 535},
    5,
    kNoBorderIcons,
    SecondaryWindow::FirstPlacement::CentreOnDesktop,
    {},
    false,
};

const std::initializer_list<Placement> kPlacements = {
    {"ListBox1", {46, 16, 657, 433}},
    {"Button1", {237, 482, 106, 32}},
    {"Button2", {366, 482, 104, 32}},
};

constexpr int kItemHeight = 17;

QStringList InformationLines()
{
    QFile file(QStringLiteral(":/text/propeller_info.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The file ends with a newline after its last line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

TForm3::TForm3(QWidget* parent) : SecondaryWindow(kFrame, parent)
{
    setObjectName(QStringLiteral("Form3"));
    QWidget* client = clientArea();

    auto* close = new QPushButton(QStringLiteral("close"), client);
    close->setObjectName(QStringLiteral("Button1"));
    close->setFont(Arial(27));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &TForm3::Button1Click);

    ListBox1 = new QListWidget(client);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(Arial(15));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setTextElideMode(Qt::ElideNone);
    for (const QString& line : InformationLines()) {
        auto* item = new QListWidgetItem(line, ListBox1);
        item->setSizeHint(QSize(0, kItemHeight));
    }

    auto* pictures = new QPushButton(QStringLiteral("pictures"), client);
    pictures->setObjectName(QStringLiteral("Button2"));
    pictures->setFont(Arial(27));
    pictures->setAutoDefault(false);
    connect(pictures, &QPushButton::clicked, this, &TForm3::Button2Click);

    ApplyPlacements(client, kPlacements);
    setTabOrder(close, ListBox1);
    setTabOrder(ListBox1, pictures);
    close->setFocus();
}

void TForm3::Button1Click() { (Form3 ? Form3 : this)->close(); }

void TForm3::Button2Click()
{
    if (Form4)
        Form4->showModally();
}

}  // namespace velkaro::ui
