#pragma once

// TForm1, the calculator. How a command flows: a menu action (or Button1, or
// the link label) calls its handler inside GuardCommand; the handler reads the
// widgets, calls one core or file operation, shows the input warning it
// returns, writes the field and caption texts back, and rethrows an arithmetic
// or file failure, which GuardCommand hands to the application-wide error
// report. The handlers hold no arithmetic.

#include <QMainWindow>

#include "velkaro/core/calculation.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace velkaro::ui {

class PictureBox;
class ResultBox;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // The separator read from the regional settings at start and on every
    // locale change.
    char decimalSeparator() const { return m_separator; }
    const CalculationState& calculationState() const { return m_state; }

    // Command handlers, named after their control and event.
    void SpeedmitohneSchlupf1Click();
    void Schlupf1Click();
    void Laden1Click();
    void Speichern1Click();
    void InfoszurBenutzungdesProgramms1Click();
    void infosberPropeller1Click();
    void VersionsGeschichte1Click();
    void Ende1Click();
    void Button1Click();
    void StaticText4Click();

    static QString makerAddressShown();
    static QString makerUrl();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls(QWidget* client);
    void createMenu();
    void readRegionalSettings();

    CalculationState m_state;
    char m_separator = '.';
    bool m_shownBefore = false;

    PictureBox* Image1 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    ResultBox* StaticText1 = nullptr;
    ResultBox* StaticText2 = nullptr;
    ResultBox* StaticText3 = nullptr;
    ResultBox* StaticText5 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace velkaro::ui
