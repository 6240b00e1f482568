// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh main window for each test, shown offscreen, with the error box
// recorded instead of shown: a test fails if any handler reported an error.
#include "app/errorbox.h"
#include "app/frmMain.h"
#include "widgets/spinfield.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        app::errorBoxHook = [this](const QString &, const QString &message) { errors << message; };
        w = std::make_unique<app::TfmMain>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override {
        w.reset();
        app::errorBoxHook = nullptr;
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        QLocale::setDefault(QLocale::c());
    }

    widgets::SpinField *field(const char *name) const {
        auto *f = w->findChild<widgets::SpinField *>(QLatin1String(name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    // Types a value the way a person does: select all, erase, type the
    // digits, then the minus sign (which toggles a leading minus).
    static void typeValue(widgets::SpinField *f, const QString &text) {
        QLineEdit *e = f->lineEdit();
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Backspace);
        QString digits = text;
        const bool negative = digits.startsWith(QLatin1Char('-'));
        if (negative)
            digits.remove(0, 1);
        QTest::keyClicks(e, digits);
        if (negative)
            QTest::keyClicks(e, QStringLiteral("-"));
    }

    std::unique_ptr<app::TfmMain> w;
    QStringList errors;
};
