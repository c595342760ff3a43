#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <span>

namespace velkaro::ui {

// What windows 2 to 6 share: created once, hidden until a command shows them
// modally, and reopened where the user left them.
class SecondaryWindow : public QDialog {
    Q_OBJECT
public:
    enum class FirstPlacement { CentreOnDesktop, DesignedPosition };

    struct Frame {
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

    // Controls are laid out in here, inside the inner border.
    QWidget* clientArea() const { return m_clientArea; }

    // A fixed text of the window, designed in the Windows font.
    struct LabelText {
        const char* name;
        QRect rect;
        const char* text;
    };
    // Adds the labels to the client area; their texts are fitted to their
    // boxes when the window is first shown.
    void addLabels(std::span<const LabelText> labels);

protected:
    // Work that only matters once the window is seen (measuring texts,
    // filling long lists) runs here, once, instead of at program start.
    virtual void prepareFirstShow() {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FirstPlacement m_placement;
    QPoint m_designedPosition;
    bool m_shownBefore = false;
    QWidget* m_clientArea = nullptr;
    // Focused when the window was last closed; it gets the focus back.
    QPointer<QWidget> m_lastFocus;
    QList<QWidget*> m_labels;
};

// Title bar with a system menu and no buttons at all: such windows close
// through their own button.
inline constexpr Qt::WindowFlags kNoBorderIcons = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

}  // namespace velkaro::ui
