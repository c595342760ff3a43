#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <span>

class QPushButton;

namespace velkaro::ui {

class TextBox;

// What windows 2 to 6 share, and the propeller planner with them: created
// once (windows 2 to 6 at start), hidden until a command shows them modally, reopened where the user left them, closed by their
// "close" button (Button1) or, where they have one, their close box.
//
// A window's controls are made when it is first shown (build()): the
// program starts without them, and nothing asks for them earlier.
class SecondaryWindow : public QDialog {
    Q_OBJECT
public:
    enum class FirstPlacement { CentreOnDesktop, DesignedPosition };

    struct Frame {
        const char* objectName;
        const char* caption;
        QSize clientSize;
        int innerBorder;
        Qt::WindowFlags flags;
        FirstPlacement placement;
        QPoint designedPosition;  // screen position of the outer frame
        bool resizable;
    };

    SecondaryWindow(const Frame& frame, QWidget* parent);

    // Shows the window above the current one and returns when it is closed.
    void showModally();

    // Makes the controls now if the window has not been shown yet.
    void ensureBuilt();

    // The "close" button's handler, the same in every secondary window.
    void Button1Click();

    // Makes the controls before the window first becomes visible: made
    // later, in the show event, they would stay hidden.
    void setVisible(bool visible) override;

protected:
    // Makes the window's controls in clientArea(); called once.
    virtual void build() = 0;

    // Controls are laid out in here, inside the inner border.
    QWidget* clientArea() const { return m_clientArea; }

    // A fixed text of the window, designed in the Windows font and fitted to
    // its box when the window is first shown.
    TextBox* addLabel(const char* name, const QRect& rect, const char* text);

    // One of the window's labels: where the window keeps it, its name, its
    // rectangle and its text.
    template <class Form>
    struct LabelRow {
        TextBox* Form::*member;
        const char* name;
        QRect rect;
        const char* text;
    };
    template <class Form>
    void addLabels(Form* form, std::span<const LabelRow<Form>> rows)
    {
        for (const LabelRow<Form>& row : rows)
            form->*row.member = addLabel(row.name, row.rect, row.text);
    }

    // A push button; Return presses it when it has the focus (HandleFormKey).
    QPushButton* addButton(const char* name, const QRect& rect, const char* caption, const QFont& font);

    // Button1, the window's "close".
    QPushButton* addCloseButton(const QRect& rect, const char* caption, const QFont& font);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FirstPlacement m_placement;
    QPoint m_designedPosition;
    bool m_built = false;
    bool m_shownBefore = false;
    QWidget* m_clientArea = nullptr;
    // Focused when the window was last closed; it gets the focus back.
    QPointer<QWidget> m_lastFocus;
    QList<QWidget*> m_labels;
};

// Title bar with a system menu and no buttons at all: such windows close
// through their own button.
inline constexpr Qt::WindowFlags kNoBorderIcons = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Shows a secondary window modally; nothing while its reference is null
// (the window is not part of the program).
void ShowModally(SecondaryWindow* window);

}  // namespace velkaro::ui
