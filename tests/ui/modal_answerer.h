#pragma once

// Answers the modal boxes and dialogs a command opens, from a timer, so a test
// can run the command synchronously and read afterwards what was shown.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace velkaro::testing_support {

struct ShownBox {
    QString objectName;
    QString title;
    QString text;
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QString escapeButton;
    Qt::TextFormat textFormat = Qt::AutoText;
};

class ModalAnswerer : public QObject {
public:
    // What to do with a file dialog; by default it is cancelled.
    using FileDialogAction = std::function<void(QFileDialog*)>;

    ModalAnswerer()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::answer);
        m_timer.start();
    }

    void onFileDialog(FileDialogAction action) { m_fileDialogActions.push_back(std::move(action)); }

    // The next message box is answered with the button of this text (e.g.
    // "Yes"), one box per call; the others with Escape.
    void onBox(const QString& button) { m_boxAnswers.push_back(button); }

    // Modal windows the test drives itself (a window open under the boxes,
    // a form it fills in) are left alone.
    void leaveAlone(std::function<bool(QWidget*)> test) { m_leaveAlone = std::move(test); }

    // Other modal windows (secondary windows of the program) are closed and
    // recorded by object name.
    const std::vector<ShownBox>& boxes() const { return m_boxes; }
    const QStringList& otherWindows() const { return m_otherWindows; }
    int fileDialogsSeen() const { return m_fileDialogsSeen; }

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_lastAnswered || (m_leaveAlone && m_leaveAlone(modal)))
            return;
        m_lastAnswered = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ShownBox shown{box->objectName(),
                           box->windowTitle(),
                           box->text(),
                           box->detailedText(),
                           box->icon(),
                           {},
                           {},
                           {},
                           box->textFormat()};
            for (QAbstractButton* b : box->buttons())
                shown.buttons << b->text();
            if (box->defaultButton())
                shown.defaultButton = box->defaultButton()->text();
            if (box->escapeButton())
                shown.escapeButton = box->escapeButton()->text();
            m_boxes.push_back(shown);
            if (!m_boxAnswers.isEmpty()) {
                const QString wanted = m_boxAnswers.takeFirst();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == wanted) {
                        b->click();
                        return;
                    }
            }
            // Escape must answer it, as a user pressing Escape would.
            QTest::keyClick(box, Qt::Key_Escape);
            if (box->isVisible())
                box->done(0);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            ++m_fileDialogsSeen;
            if (m_fileDialogActions.empty()) {
                dialog->reject();
            } else {
                const FileDialogAction action = m_fileDialogActions.front();
                m_fileDialogActions.erase(m_fileDialogActions.begin());
                action(dialog);
            }
        } else {
            m_otherWindows << modal->objectName();
            modal->close();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_lastAnswered;
    std::vector<ShownBox> m_boxes;
    std::vector<FileDialogAction> m_fileDialogActions;
    QStringList m_boxAnswers;
    std::function<bool(QWidget*)> m_leaveAlone;
    QStringList m_otherWindows;
    int m_fileDialogsSeen = 0;
};

}  // namespace velkaro::testing_support

namespace velkaro::testing_support {

// Runs `open`, which shows `window` modally; once it is up, runs `whileOpen`,
// which must close it again. True when the window was the active modal one
// and is hidden afterwards.
inline bool RunWhileModal(QWidget* window, const std::function<void()>& open, const std::function<void()>& whileOpen)
{
    bool modal = false;
    QTimer::singleShot(0, window, [&] {
        modal = QApplication::activeModalWidget() == window && window->isVisible();
        whileOpen();
    });
    open();
    return modal && !window->isVisible();
}

// The texts of the fields Edit1 to Edit5 of the main window, in that order.
inline QStringList AlignmentFields(QWidget* mainWindow)
{
    QStringList texts;
    for (int i = 1; i <= 5; ++i)
        texts << mainWindow->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i))->text();
    return texts;
}

}  // namespace velkaro::testing_support
