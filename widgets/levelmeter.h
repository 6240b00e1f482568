// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A horizontal bar meter with a whole-number range, drawn as one continuous
// bar that shows its part of a navy-to-aqua gradient.
#include <QWidget>

namespace widgets {

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit LevelMeter(QWidget *parent = nullptr);

    // A reversed range is put in order.
    void setRange(int min, int max);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // A position outside the range is held at the nearer end.
    void setPosition(int pos);
    int position() const { return m_pos; }

    // The bar inside the bevel and the black border, and the part of it filled.
    QRect barRect() const;
    QRect fillRect() const;

    QSize sizeHint() const override { return {193, 25}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void positionChanged();

    int m_min = -80;
    int m_max = 20;
    int m_pos = -20;
};

} // namespace widgets
