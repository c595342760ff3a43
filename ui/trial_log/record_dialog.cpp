#include "trial_log/record_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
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

    auto* form = new QFormLayout;
    for (const Field& field : m_fields) {
        QWidget* control = nullptr;
        switch (field.kind) {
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
        control->setMinimumWidth(kDialogFieldWidth);
        auto* label = new QLabel(QString::fromUtf8(field.caption), this);
        label->setFont(MsSansSerif(kDialogLabelSize));
        label->setBuddy(control);
        form->addRow(label, control);
        m_controls.push_back(control);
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

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);
    if (!m_controls.empty())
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
        if (auto* edit = qobject_cast<QLineEdit*>(control))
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
