#pragma once
// A label that renders a small HTML-like markup (paragraph alignment and font
// colour tags), kept as a list of lines, centred vertically.
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

class RichLabel : public QWidget {
    Q_OBJECT
public:
    explicit RichLabel(QWidget *parent = nullptr);

    void clearLines();
    void addLine(const QString &line);
    const QStringList &lines() const { return m_lines; }
    // The text a reader sees, without markup (also the accessible name).
    QString plainText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void linesChanged();
    void layOut();

    QStringList m_lines;
    // Laid out once per change of lines, size or font, not once per paint.
    QTextDocument m_doc;
    bool m_dirty = true;
};
