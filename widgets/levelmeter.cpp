// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/levelmeter.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace widgets {

namespace {

// barRect insets by both constants, so each side loses 6 pixels: the 193 by 25 size hint leaves a
// bar of 181 by 13.
constexpr int kBevel = 1;
constexpr int kBorder = 5;
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kBevelShadow(0x80, 0x80, 0x80);
const QColor kBevelLight(0xFF, 0xFF, 0xFF);

// Lets screen readers and test clients read the meter like a progress bar.
class MeterAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit MeterAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::ProgressBar) {}

    // Handing back the value interface lets accessibility clients read currentValue and the range
    // as well as the text.
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::number(meter()->position());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return meter()->position(); }
    // Writes from accessibility clients are dropped, so the meter stays read-only to them.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return meter()->maximum(); }
    QVariant minimumValue() const override { return meter()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    LevelMeter *meter() const { return static_cast<LevelMeter *>(widget()); }
};

// Returning null for any other class leaves those objects to the other installed factories.
QAccessibleInterface *meterAccessibleFactory(const QString &className, QObject *object) {
    if (className == QLatin1String(LevelMeter::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new MeterAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

LevelMeter::LevelMeter(QWidget *parent) : QWidget(parent) {
    // The static's initializer runs only at the first construction, so the factory is installed
    // once however many meters exist.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(meterAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // paintEvent covers every pixel (bevel edges plus the black interior), so Qt need not clear
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void LevelMeter::setRange(int min, int max) {
    if (min > max)
        std::swap(min, max);
    m_min = min;
    m_max = max;
    // The old position is held inside the new range: with a range of 0 to 10, a position of -20
    // becomes 0.
    m_pos = std::clamp(m_pos, m_min, m_max);
    // This runs even when the position kept its value, because a new range changes the fill width.
    positionChanged();
}

void LevelMeter::setPosition(int pos) {
    pos = std::clamp(pos, m_min, m_max);
    if (pos == m_pos)
        return;
    m_pos = pos;
    positionChanged();
}

void LevelMeter::positionChanged() {
    update();
    QAccessibleValueChangeEvent ev(this, m_pos);
    QAccessible::updateAccessibility(&ev);
}

QRect LevelMeter::barRect() const {
    const int inset = kBevel + kBorder;
    return rect().adjusted(inset, inset, -inset, -inset);
}

QRect LevelMeter::fillRect() const {
    const QRect bar = barRect();
    const qint64 span = qint64(m_max) - m_min;
    // A range with min equal to max, or a bar with no width, gives an empty rect, and paintEvent
    // then draws no fill.
    if (span <= 0 || bar.width() <= 0)
        return {};
    // With the defaults (-80 to 20, position -20) the fraction is 60/100 = 0.6; on a 181-pixel bar
    // lround(108.6) gives a fill width of 109.
    const double fraction = double(qint64(m_pos) - m_min) / double(span);
    const int w = int(std::lround(bar.width() * fraction));
    return {bar.left(), bar.top(), w, bar.height()};
}

void LevelMeter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect r = rect();
    // Lowered bevel: shadow on the top and left, light on the bottom and right.
    p.fillRect(r.left(), r.top(), r.width(), kBevel, kBevelShadow);
    p.fillRect(r.left(), r.top(), kBevel, r.height(), kBevelShadow);
    // Drawn after the shadow, the bottom row takes the bottom-left corner. The right column starts
    // below the top row, so the top-right corner stays shadow.
    p.fillRect(r.left(), r.bottom(), r.width(), kBevel, kBevelLight);
    p.fillRect(r.right(), r.top() + kBevel, kBevel, r.height() - kBevel, kBevelLight);
    // The black fill covers the border ring and the unfilled part of the bar.
    p.fillRect(r.adjusted(kBevel, kBevel, -kBevel, -kBevel), Qt::black);

    const QRect bar = barRect();
    const QRect fill = fillRect();
    if (fill.isEmpty())
        return;
    // The gradient spans the whole bar, so a partial fill shows only its own part.
    QLinearGradient gradient(bar.left(), 0, bar.left() + bar.width(), 0);
    gradient.setColorAt(0, kNavy);
    gradient.setColorAt(1, kAqua);
    p.fillRect(fill, gradient);
}

} // namespace widgets
