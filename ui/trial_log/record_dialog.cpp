#include "trial_log/record_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <limits>

#include "form_keys.h"
#include "look.h"
#include "platform/message_box.h"
#include "trial_log/run_chart.h"  // StandingOut

namespace velkaro::ui {

namespace {

constexpr int kDialogTextSize = 11;
constexpr int kDialogLabelSize = 15;
constexpr int kDialogFieldWidth = 260;
// A group's fields hold short numbers and words: narrower, so that the
// group fits beside the form on a small screen at twice the scale.
constexpr int kGroupFieldWidth = 90;
constexpr int kDialogNotesLines = 3;

// A check box whose box stands out from the form by kLineContrast in any
// palette. Styles draw the box's edge a shade off the window's colour
// (Fusion: 40 % darker), which all but vanishes on a dark theme and is
// faint on a light one. The style's own edge stays while the box has the
// keyboard's focus: that edge is the focus mark.
class FramedCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QCheckBox::paintEvent(event);
        QStyleOptionButton option;
        initStyleOption(&option);
        if (option.state.testFlag(QStyle::State_HasFocus) && option.state.testFlag(QStyle::State_KeyboardFocusChange))
            return;
        const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this).adjusted(0, 0, -1, -1);
        QPainter painter(this);
        painter.setPen(
            QPen(StandingOut(palette().color(QPalette::Mid), palette().color(QPalette::Window), kLineContrast), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
};

QString SpokenCaption(const char* caption) { return QString::fromUtf8(caption).remove(QLatin1Char('&')); }

}  // namespace

RecordDialog::RecordDialog(const QString& title, std::vector<Field> fields, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("RecordDialog"));
    setWindowTitle(title);
    setFont(MsSansSerif(kDialogTextSize));
    setModal(true);
    UseSystemBackground(this, kButtonFaceRole);

    // The fields before the first group, then each group, side by side:
    // a long form stays low enough for a screen at twice the scale.
    auto* sides = new QHBoxLayout;
    auto* form = new QFormLayout;
    sides->addLayout(form);
    QFormLayout* previousRow = nullptr;
    bool inGroup = false;
    for (const Field& field : m_fields) {
        QWidget* control = nullptr;
        switch (field.kind) {
        case Kind::Group: {
            auto* group = new QGroupBox(SpokenCaption(field.caption), this);
            group->setObjectName(QString::fromLatin1(field.name));
            form = new QFormLayout(group);
            sides->addWidget(group, 0, Qt::AlignTop);
            inGroup = true;
            m_controls.push_back(nullptr);
            continue;
        }
        case Kind::Text: {
            auto* edit = new QLineEdit(field.value, this);
            edit->setMaxLength(std::numeric_limits<int>::max());
            control = edit;
            break;
        }
        case Kind::Notes: {
            auto* notes = new QPlainTextEdit(field.value, this);
            notes->setTabChangesFocus(true);
            notes->setFixedHeight(QFontMetrics(notes->font()).lineSpacing() * kDialogNotesLines + 12);
            control = notes;
            break;
        }
        case Kind::Check: {
            auto* check = new FramedCheckBox(this);
            check->setChecked(!field.value.isEmpty());
            control = check;
            break;
        }
        case Kind::Choice: {
            auto* combo = new QComboBox(this);
            combo->addItems(field.choices);
            combo->setCurrentIndex(field.value.toInt());
            control = combo;
            break;
        }
        case Kind::Editable: {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(field.choices);
            combo->setCurrentIndex(-1);
            combo->setEditText(field.value);
            combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
            combo->completer()->setFilterMode(Qt::MatchContains);
            combo->setMaxVisibleItems(20);
            control = combo;
            break;
        }
        }
        control->setObjectName(QString::fromLatin1(field.name));
        control->setAccessibleName(SpokenCaption(field.caption));
        m_controls.push_back(control);
        if (field.beside && previousRow) {
            // The row's field keeps its width; the unit takes what it needs.
            const int row = previousRow->rowCount() - 1;
            QLayoutItem* item = previousRow->itemAt(row, QFormLayout::FieldRole);
            QWidget* first = item ? item->widget() : nullptr;
            if (first) {
                previousRow->removeWidget(first);
                auto* pair = new QHBoxLayout;
                pair->addWidget(first, 1);
                pair->addWidget(control);
                previousRow->setLayout(row, QFormLayout::FieldRole, pair);
                continue;
            }
        }
        control->setMinimumWidth(inGroup ? kGroupFieldWidth : kDialogFieldWidth);
        auto* label = new QLabel(QString::fromUtf8(field.caption), this);
        label->setFont(MsSansSerif(kDialogLabelSize));
        label->setBuddy(control);
        form->addRow(label, control);
        previousRow = form;
    }

    auto* saveButton = new QPushButton(QStringLiteral("&Save"), this);
    saveButton->setObjectName(QStringLiteral("SaveButton"));
    saveButton->setAutoDefault(false);
    // Not "&Cancel": the propeller form's "&Cupped" has the C.
    auto* cancelButton = new QPushButton(QStringLiteral("C&ancel"), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, &RecordDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    // The fields scroll where the screen is too small for them (a long
    // form at twice the scale); the buttons stay in sight.
    auto* content = new QWidget;
    content->setLayout(sides);
    sides->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("RecordFields"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    QSize wanted = content->sizeHint();
    if (const QScreen* shownOn = parent ? parent->screen() : screen()) {
        // The title bar, the borders, the margins and the buttons' row.
        const QSize room = shownOn->availableGeometry().size() - QSize(48, 48 + 3 * saveButton->sizeHint().height());
        if (wanted.width() > room.width())
            wanted.rheight() += scroll->horizontalScrollBar()->sizeHint().height();
        if (wanted.height() > room.height())
            wanted.rwidth() += scroll->verticalScrollBar()->sizeHint().width();
        wanted = wanted.boundedTo(room);
    }
    scroll->setMinimumSize(wanted);

    auto* column = new QVBoxLayout(this);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);
    if (!m_controls.empty() && m_controls.front())
        m_controls.front()->setFocus(Qt::TabFocusReason);
}

void RecordDialog::setCheck(std::function<std::optional<QString>(const QStringList&)> check)
{
    m_check = std::move(check);
}

QStringList RecordDialog::values() const
{
    QStringList values;
    for (QWidget* control : m_controls) {
        if (!control)
            values << QString();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            values << edit->text();
        else if (auto* notes = qobject_cast<QPlainTextEdit*>(control))
            values << notes->toPlainText();
        else if (auto* check = qobject_cast<QCheckBox*>(control))
            values << (check->isChecked() ? QStringLiteral("1") : QString());
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            values << (combo->isEditable() ? combo->currentText() : QString::number(combo->currentIndex()));
    }
    return values;
}

void RecordDialog::setValue(int index, const QString& value)
{
    QWidget* control = m_controls.at(static_cast<std::size_t>(index));
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable())
        combo->setEditText(value);
}

void RecordDialog::onChoiceChanged(int index, std::function<void(RecordDialog&, int)> handler)
{
    auto* combo = qobject_cast<QComboBox*>(m_controls.at(static_cast<std::size_t>(index)));
    if (!combo)
        return;
    connect(combo, &QComboBox::currentIndexChanged, this, [this, handler = std::move(handler)](int choice) {
        handler(*this, choice);
    });
}

void RecordDialog::setFieldEnabled(int index, bool enabled)
{
    if (QWidget* control = m_controls.at(static_cast<std::size_t>(index))) {
        control->setEnabled(enabled);
        // Its label is greyed with it, so the form shows why Tab passes it.
        for (QLabel* label : findChildren<QLabel*>())
            if (label->buddy() == control)
                label->setEnabled(enabled);
    }
}

void RecordDialog::onSuggestionTaken(int index, std::function<void(RecordDialog&, int)> handler)
{
    auto* combo = qobject_cast<QComboBox*>(m_controls.at(static_cast<std::size_t>(index)));
    if (!combo)
        return;
    connect(combo, &QComboBox::activated, this, [this, handler = std::move(handler)](int suggestion) {
        handler(*this, suggestion);
    });
}

void RecordDialog::save()
{
    if (m_check) {
        if (const std::optional<QString> problem = m_check(values())) {
            if (!problem->isEmpty())
                ShowErrorBox(windowTitle(), *problem);
            return;
        }
    }
    accept();
}

void RecordDialog::keyPressEvent(QKeyEvent* event)
{
    // A form is a dialog of its own: Return in a field saves it (the notes
    // keep Return for their lines, a button is pressed), Escape cancels it.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (plain && enter && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        save();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    if (!HandleFormKey(this, event))
        QDialog::keyPressEvent(event);
}

}  // namespace velkaro::ui
