#pragma once

// The small form the test log edits one record in (a setup, a propeller, a
// run): one row per field, a label with its access key and the control, then
// "&Save" and "C&ancel". The form knows nothing of the log: it is given
// texts and hands texts back; the window reads the numbers by the regional
// rules and says what is wrong, and the form stays open with what the user
// typed.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QFormLayout;
class QPushButton;

namespace velkaro::ui {

class RecordDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind {
        Text,      // one line
        Notes,     // several lines; Tab leaves it
        Check,     // yes or no; the value is "1" or ""
        Choice,    // one of `choices`; the value is the index
        Editable,  // one line with suggestions to pick from (`choices`)
        // Starts a framed group headed by `caption` beside the fields
        // before it; the fields after it are in the group. It has no value.
        Group
    };
    struct Field {
        const char* name;     // object name of the control
        const char* caption;  // "&" before the access key
        Kind kind = Kind::Text;
        QStringList choices;
        QString value;
        // Shown in the row of the field before it, without a label: a unit
        // for the number typed there. `caption` is what a screen reader says.
        bool beside = false;
    };

    RecordDialog(const QString& title, std::vector<Field> fields, QWidget* parent);

    // Asked on "Save" with the values in field order; a message when they
    // cannot be taken, which is shown while the form stays open. An empty
    // message keeps the form open without a box (the user said no to a
    // question the check asked).
    void setCheck(std::function<std::optional<QString>(const QStringList&)> check);

    QStringList values() const;

    // Called when the Editable field `index` takes a suggestion, to fill
    // other fields from it.
    void onSuggestionTaken(int index, std::function<void(RecordDialog&, int suggestion)> handler);
    void setValue(int index, const QString& value);
    // Called with the new index whenever the Choice field `index` changes.
    void onChoiceChanged(int index, std::function<void(RecordDialog&, int choice)> handler);
    void setFieldEnabled(int index, bool enabled);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void save();

    std::vector<Field> m_fields;
    std::vector<QWidget*> m_controls;
    std::function<std::optional<QString>(const QStringList&)> m_check;
};

}  // namespace velkaro::ui
