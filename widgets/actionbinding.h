// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Controls bound to an action take its caption and enabled state and trigger
// it when clicked; radio buttons run a detachable click handler when checked.
#include <QRadioButton>
#include <functional>

class QAbstractButton;
class QAction;

namespace widgets {

// The button shows the action's caption, is enabled exactly when the action
// is, and triggers it when clicked. A check box never shows itself checked.
void bindToAction(QAbstractButton *button, QAction *action);

class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject *sender)>;
    explicit RadioButton(const QString &text, QWidget *parent = nullptr);

    // Runs when the button becomes checked (mouse, keyboard or program);
    // clearing it, or clicking it while checked, runs nothing.
    void setOnClick(ClickHandler h) { m_onClick = std::move(h); }

private:
    ClickHandler m_onClick;
};

} // namespace widgets
