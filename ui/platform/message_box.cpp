/*
 * Shows modal message boxes and waits until the user closes them. Three of the functions differ
 * only in icon, title and object name and share ShowBox(); the question and the error with details
 * build their own box. Texts are set as plain text throughout, and the buttons are added by hand
 * so that their captions are fixed.
 */
#include "platform/message_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace velkaro::ui {

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text, const char* objectName)
{
    // The text is left empty here and set only after the format, so it is never taken for rich
    // text.
    QMessageBox box(icon, title, QString(), QMessageBox::NoButton);
    // File names go into these texts: "<b>" in a name is part of the name.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setObjectName(QString::fromLatin1(objectName));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace

void ShowInputWarning(const QString& text)
{
    ShowBox(QMessageBox::Warning, QStringLiteral("Warning"), text, "InputWarning");
}

void ShowInformationBox(const QString& title, const QString& text)
{
    ShowBox(QMessageBox::Information, title, text, "Information");
}

void ShowErrorBox(const QString& title, const QString& text)
{
    ShowBox(QMessageBox::Critical, title, text, "ErrorReport");
}

bool AskToConfirm(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, QString(), QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setObjectName(QStringLiteral("Confirmation"));
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // True only for a click on Yes; Enter at the start, Escape and closing the box all count as
    // No.
    return box.clickedButton() == yes;
}

void ShowErrorWithDetails(const QString& title, const QString& text, const QString& details)
{
    QMessageBox box(QMessageBox::Critical, title, QString(), QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Qt adds a button that unfolds this text, kept apart from the message.
    box.setDetailedText(details);
    box.setObjectName(QStringLiteral("ErrorReport"));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace velkaro::ui
