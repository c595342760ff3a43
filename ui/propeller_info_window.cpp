/*
 * Shows a text resource on propellers as a scrolling list, one row for each line, with a button to
 * close and one that opens the pictures window over it. The controls are made in build(), which
 * the base class calls when the window is first shown; the text is read then and not again.
 */
#include "propeller_info_window.h"

#include <QListWidget>
#include <QPushButton>

#include "form.h"
#include "look.h"
#include "pictures_window.h"
#include "window_set.h"

namespace velkaro::ui {

namespace {

const SecondaryWindow::Frame kInformationFrame = {
    "Form3",
    "Velkaro V1.2eng - Propeller info",
    {739, 535},
    5,
    kNoBorderIcons,
    SecondaryWindow::FirstPlacement::CentreOnDesktop,
    {},
    false,
};

constexpr int kButtonTextSize = 27;
constexpr int kLineTextSize = 15;
constexpr int kLineHeight = 17;

QStringList InformationLines()
{
    // An empty or missing resource splits into one empty line, which is dropped below, so the list
    // ends up with no rows.
    QStringList lines =
        QString::fromUtf8(ReadResource(QStringLiteral(":/text/propeller_info.txt"))).split(QLatin1Char('\n'));
    // The file ends with a newline after its last line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

TForm3::TForm3(QWidget* parent) : SecondaryWindow(kInformationFrame, parent) {}

void TForm3::build()
{
    Button1 = addCloseButton({237, 482, 106, 32}, "close", Arial(kButtonTextSize));

    ListBox1 = Make<QListWidget>(clientArea(), "ListBox1", {46, 16, 657, 433});
    ListBox1->setFont(Arial(kLineTextSize));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setTextElideMode(Qt::ElideNone);
    for (const QString& line : InformationLines()) {
        // Giving the list as parent adds the item to it and hands over its ownership.
        auto* item = new QListWidgetItem(line, ListBox1);
        item->setSizeHint(QSize(0, kLineHeight));
    }

    Button2 = addButton("Button2", {366, 482, 104, 32}, "pictures", Arial(kButtonTextSize));
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);

    setTabOrder(Button1, ListBox1);
    setTabOrder(ListBox1, Button2);
    Button1->setFocus();
}

void TForm3::Button2Click() { ShowModally(Form4); }

}  // namespace velkaro::ui
