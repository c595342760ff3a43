#pragma once

// TForm1, the calculator.
//
// How a command flows: a menu action (or Button1, or the link label) calls
// its handler through GuardCommand. The handler reads the typed controls,
// calls one operation of the core (CalculateSpeed, CalculateSlip) or of the
// file layer (through SaveAlignment or LoadAlignment), shows the input
// warning the operation returns, writes the field and caption texts back in
// the order the operation gives, and hands a failure the operation returns
// (arithmetic or file) to ReportError, the application-wide error report.
// Handlers hold no arithmetic; nothing throws past GuardCommand, which only
// keeps an unexpected exception out of Qt's event loop.

#include <QMainWindow>

#include "velkaro/core/calculation.h"

class QAction;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;

namespace velkaro::ui {

class PictureBox;
class ResultBox;
class TextBox;
class TPlannerForm;
class TTrialLogForm;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // The separator read from the regional settings at start and on every
    // locale change.
    char decimalSeparator() const { return m_separator; }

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
    void Propellerplanen1Click();
    void Testlog1Click();

    // The propeller planner, beyond the six windows of the calculator: made
    // when first asked for, kept until the main window goes.
    TPlannerForm* planner();

    // The test log, beyond them too, made and kept the same way.
    TTrialLogForm* testLog();

    static QString makerAddressShown();
    static QString makerUrl();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // "Calculate new" and "Calculate slip"; false when a step failed (and
    // was reported).
    bool calculateNew();
    bool calculateSlip();
    void createControls(QWidget* client);
    void createMenu();
    void readRegionalSettings();

    CalculationState m_state;
    char m_separator = '.';
    bool m_shownBefore = false;
    TPlannerForm* m_planner = nullptr;
    TTrialLogForm* m_testLog = nullptr;

    PictureBox* Image1 = nullptr;
    TextBox* StaticText4 = nullptr;
    TextBox* Label1 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TextBox* Label14 = nullptr;
    TextBox* Label2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QFrame* Bevel1 = nullptr;
    TextBox* Label9 = nullptr;
    TextBox* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit5 = nullptr;
    TextBox* Label16 = nullptr;
    TextBox* Label4 = nullptr;
    QLineEdit* Edit2 = nullptr;
    TextBox* Label13 = nullptr;
    ResultBox* StaticText1 = nullptr;
    TextBox* Label10 = nullptr;
    ResultBox* StaticText5 = nullptr;
    TextBox* Label6 = nullptr;
    ResultBox* StaticText2 = nullptr;
    TextBox* Label12 = nullptr;
    QPushButton* Button1 = nullptr;
    ResultBox* StaticText3 = nullptr;
    TextBox* Label11 = nullptr;

    QMenu* Menu1 = nullptr;
    QAction* Laden1 = nullptr;
    QAction* Speichern1 = nullptr;
    QAction* InfoszurBenutzungdesProgramms1 = nullptr;
    QAction* infosberPropeller1 = nullptr;
    QAction* VersionsGeschichte1 = nullptr;
    QAction* Ende1 = nullptr;
    QMenu* Berechnen1 = nullptr;
    QAction* SpeedmitohneSchlupf1 = nullptr;
    QAction* Schlupf1 = nullptr;
    QAction* Propellerplanen1 = nullptr;
    QAction* Testlog1 = nullptr;
};

}  // namespace velkaro::ui
