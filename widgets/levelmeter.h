#pragma once
// A horizontal bar meter with a whole-number range, drawn as one continuous
// bar that shows its part of a navy-to-aqua gradient.
#include <QWidget>

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit LevelMeter(QWidget *parent = nullptr);

    void setRange(int min, int max);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // A position outside the range is held at the nearer end.
    void setPosition(int pos);
    int position() const { return m_pos; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_min = -80;
    int m_max = 20;
    int m_pos = -20;
};
