// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A label that renders a small HTML-like markup (paragraph alignment and font
// colour tags), kept as a list of lines, centred vertically.
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace widgets {

class RichLabel : public QWidget {
    Q_OBJECT
public:
    explicit RichLabel(QWidget *parent = nullptr);

    void clearLines();
    void addLine(const QString &line);
    const QStringList &lines() const { return m_lines; }
    // The text a reader sees, without markup; also the accessible name, read
    // when an accessibility client asks (the window rewrites the lines several
    // times while it starts, and each reading parses the markup).
    QString plainText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void linesChanged();
    // The lines as a laid-out document, read again only after a change.
    const QTextDocument &document() const;

    QStringList m_lines;
    mutable QTextDocument m_doc;
    mutable bool m_docStale = true;
};

} // namespace widgets
