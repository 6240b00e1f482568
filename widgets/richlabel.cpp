// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/richlabel.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace widgets {

namespace {

// A label whose name is its plain text.
class RichLabelAccessible : public QAccessibleWidget {
public:
    explicit RichLabelAccessible(RichLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const RichLabel *>(widget())->plainText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *richLabelAccessibleFactory(const QString &className, QObject *object) {
    if (className == QLatin1String(RichLabel::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new RichLabelAccessible(static_cast<RichLabel *>(object));
    return nullptr;
}

} // namespace

RichLabel::RichLabel(QWidget *parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(richLabelAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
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
    return m_lines.isEmpty() ? QString() : document().toPlainText();
}

void RichLabel::linesChanged() {
    // The window clears and refills the label on every edit: an empty label
    // needs no markup read, and the refill reads it once.
    m_docStale = true;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

const QTextDocument &RichLabel::document() const {
    if (m_docStale) {
        // Each line is its own paragraph, whether or not it brings a <P> tag.
        QString html;
        for (const QString &line : m_lines) {
            if (line.trimmed().startsWith(QLatin1String("<p"), Qt::CaseInsensitive))
                html += line;
            else
                html += QLatin1String("<p>") + line + QLatin1String("</p>");
        }
        // Setting the default font lays the document out again; only a
        // change of the font needs it.
        if (m_doc.defaultFont() != font())
            m_doc.setDefaultFont(font());
        m_doc.setHtml(html);
        m_docStale = false;
    }
    return m_doc;
}

void RichLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        // The markup is read against the default font, so it is read again.
        linesChanged();
    }
    QWidget::changeEvent(event);
}

void RichLabel::paintEvent(QPaintEvent *) {
    if (m_lines.isEmpty())
        return;
    const QTextDocument &doc = document();
    // Setting the width lays the document out again, even the same width.
    if (doc.textWidth() != width())
        m_doc.setTextWidth(width());
    QPainter p(this);
    const qreal y = (height() - doc.size().height()) / 2;
    p.translate(0, y);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = palette();
    ctx.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    ctx.clip = QRectF(0, -y, width(), height());
    doc.documentLayout()->draw(&p, ctx);
}

} // namespace widgets
