#include "widgets/richlabel.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>

RichLabel::RichLabel(QWidget *parent) : QWidget(parent) {
    m_doc.setDocumentMargin(0);
    m_doc.setUndoRedoEnabled(false);
}

void RichLabel::clearLines() {
    m_lines.clear();
    linesChanged();
}

void RichLabel::addLine(const QString &line) {
    m_lines.append(line);
    linesChanged();
}

QString RichLabel::plainText() const {
    return m_doc.toPlainText();
}

void RichLabel::linesChanged() {
    // Each line is its own paragraph, whether or not it brings a <P> tag.
    QString html;
    for (const QString &line : m_lines) {
        if (line.trimmed().startsWith(QLatin1String("<p"), Qt::CaseInsensitive))
            html += line;
        else
            html += QLatin1String("<p>") + line + QLatin1String("</p>");
    }
    m_doc.setDefaultFont(font());
    m_doc.setHtml(html);
    m_dirty = true;
    setAccessibleName(m_doc.toPlainText());
    update();
}

void RichLabel::layOut() {
    m_doc.setTextWidth(width());
    m_dirty = false;
}

void RichLabel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_dirty = true;
}

void RichLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        // The markup is read against the default font, so it is read again.
        linesChanged();
    }
    QWidget::changeEvent(event);
}

void RichLabel::paintEvent(QPaintEvent *) {
    if (m_dirty)
        layOut();
    QPainter p(this);
    const qreal y = (height() - m_doc.size().height()) / 2;
    p.translate(0, y);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = palette();
    ctx.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    ctx.clip = QRectF(0, -y, width(), height());
    m_doc.documentLayout()->draw(&p, ctx);
}
