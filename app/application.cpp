// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/errorbox.h"

#include <QIconEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>
#include <functional>

namespace app {

namespace {

// An icon read from its source the first time it is drawn or measured.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> read) : m_read(std::move(read)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon &icon() {
        if (m_read) {
            m_icon = m_read();
            m_read = nullptr;
        }
        return m_icon;
    }
    std::function<QIcon()> m_read;
    QIcon m_icon;
};

// The platform's style, except that the menu bar's extension button gets its
// icon when the button first shows (a bar too narrow for its menus): the menu
// bar asks for it as it is made, and reading it loads every image format
// plugin.
class ApplicationStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option,
                       const QWidget *widget) const override {
        if (icon != SP_ToolBarHorizontalExtensionButton || option)
            return QProxyStyle::standardIcon(icon, option, widget);
        const bool rightToLeft =
            widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
        return QIcon(new DeferredIconEngine([style = baseStyle(), icon, rightToLeft] {
            QStyleOption direction;
            direction.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
            return style->standardIcon(icon, &direction);
        }));
    }
};

} // namespace

DecibrixApplication::DecibrixApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(applicationTitle(applicationFilePath()));
    setDesktopFileName(QStringLiteral("io.github.decibrix.Decibrix"));
    setStyle(new ApplicationStyle);
}

bool DecibrixApplication::notify(QObject *receiver, QEvent *event) {
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace app
