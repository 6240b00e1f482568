// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/actionbinding.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>

namespace widgets {

namespace {

const char *const kBoundAction = "decibrixBoundAction";

// "&Open..." reads "Open..." to a screen reader; "&&" stands for one "&".
QString withoutMnemonic(QString text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                out += text.at(++i);
            continue;
        }
        out += text.at(i);
    }
    return out;
}

void syncFromAction(QAbstractButton *button, const QAction *action) {
    // text(), not iconText(): the latter drops a trailing "...".
    button->setText(action->text());
    button->setAccessibleName(withoutMnemonic(action->text()));
    button->setEnabled(action->isEnabled());
}

} // namespace

void bindToAction(QAbstractButton *button, QAction *action) {
    if (!button || !action)
        return;
    const bool wasBound = button->property(kBoundAction).isValid();
    if (auto *previous = button->property(kBoundAction).value<QAction *>()) {
        QObject::disconnect(previous, nullptr, button, nullptr);
        QObject::disconnect(button, nullptr, previous, nullptr);
    }
    button->setProperty(kBoundAction, QVariant::fromValue(action));

    syncFromAction(button, action);
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { syncFromAction(button, action); });
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);

    // The actions are commands, not options: a bound check box never stays checked.
    if (auto *box = qobject_cast<QCheckBox *>(button)) {
        box->setChecked(false);
        if (!wasBound)
            QObject::connect(box, &QAbstractButton::toggled, box, [box](bool on) {
                if (on)
                    box->setChecked(false);
            });
    }
}

RadioButton::RadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent) {
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        // A copy: the handler may detach the handlers while it runs.
        if (ClickHandler h = m_onClick)
            h(this);
    });
}

} // namespace widgets
