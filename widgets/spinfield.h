// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A numeric field with spin buttons and a caption to its right: the program's
// one kind of level input. Typing is limited to a number; stepping reads the
// shown value and writes back in the field's format; every change of the text
// runs the change handler, unless the handler is detached (null). What it
// takes and how it formats is its NumberInput's (widgets/numberinput.h); the
// field routes the events to it and paints the buttons.
//
// The field paints its two spin buttons itself, with the style's tool button
// look, rather than owning two button widgets: a window holds fifteen fields.
// They step on a press and repeat while held; keyboard users step with the
// arrow and Page keys, and accessibility clients through the field's
// increase and decrease actions.
//
// Text dropped on the field is pasted where it lands; a drag that carries
// files is not for the field and goes on to the widgets beneath it.
#include "widgets/numberinput.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>

class QDropEvent;
class QInputMethodEvent;
class QLabel;
class QLineEdit;
class QStyleOptionToolButton;

namespace widgets {

class SpinField : public QWidget {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(QObject *sender)>;

    // The caption label is created as a sibling in `parent`, 8 px right of the box.
    explicit SpinField(QWidget *parent = nullptr);
    ~SpinField() override;

    void setDecimals(int d);
    int decimals() const { return m_input.decimals; }
    void setIncrement(double step) { m_input.increment = step; }
    double increment() const { return m_input.increment; }
    void setPageStep(double step) { m_input.pageStep = step; }
    double pageStep() const { return m_input.pageStep; }
    void setSigned(bool s) { m_input.isSigned = s; }
    bool isSigned() const { return m_input.isSigned; }

    // The caption is also the field's accessible name.
    void setCaption(const QString &caption);
    QString caption() const;
    QLabel *captionLabel() const;

    // Value of the shown text; empty or unreadable text reads 0.
    double value() const;
    // Writes `v` in the field's format.
    void setValue(double v);
    QString text() const;
    // Replaces the text; raises the change event only if the text differs.
    void setText(const QString &text);

    void setOnChange(ChangeHandler h) { m_onChange = std::move(h); }

    // One small step (n = +1 / -1) or one page step.
    void stepBy(int n);
    void pageBy(int n);

    QLineEdit *lineEdit() const { return m_edit; }
    // Where the spin buttons are painted, in the field's coordinates.
    QRect upButtonRect() const;
    QRect downButtonRect() const;

    // The caption follows the field's visibility.
    void setVisible(bool visible) override;

signals:
    // A key, a paste, a drop or an input method's text was refused (and the
    // user heard a beep).
    void inputRefused();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // +1: the up button, -1: the down button, 0: neither.
    int buttonAt(const QPoint &pos) const;
    QRect buttonRect(int direction) const;
    // What a QToolButton with this arrow would hand the style.
    void initButtonOption(QStyleOptionToolButton *option, int direction) const;
    void setHovered(int direction);
    // Pressed and under the mouse: the button shows sunken and repeats.
    void setButtonDown(bool down);
    void releaseButton();
    void handleWheel(QWheelEvent *event);
    void placeCaption();
    void layoutParts();
    void applyEnabledLook();
    bool handleKey(QKeyEvent *ke);
    // Types each character of `text` as its key would; false if any was refused.
    bool typeText(const QString &text, bool keypad);
    // Inserting `s` in place of the selection.
    bool acceptsInsert(const QString &s) const;
    bool tryInsert(const QString &s);
    // A paste or a drop: the whole text, or nothing; false if refused.
    bool insertPasted(QString s);
    void pasteChecked(QClipboard::Mode mode);
    void handleDrop(QDropEvent *drop);
    bool handleInputMethod(QInputMethodEvent *ime);
    void toggleMinus();
    void showContextMenu(const QPoint &globalPos);
    void refuse();
    void onEditTextChanged(const QString &text);

    QLineEdit *m_edit = nullptr;
    int m_hovered = 0;
    // The button the left mouse button went down on, and whether it shows down.
    int m_pressed = 0;
    bool m_down = false;
    QBasicTimer m_repeat;
    // A sibling, so the parent may delete it before us.
    QPointer<QLabel> m_caption;
    struct {
        QString text;
        QFont font;
        QSize size;
    } m_captionMeasured;
    NumberInput m_input;
    WheelNotches m_wheel;
    // The text last shown, restored when a change from outside is refused.
    QString m_shown;
    bool m_programWrite = false;
    bool m_edited = false;
    bool m_reverting = false;
    ChangeHandler m_onChange;
};

} // namespace widgets
