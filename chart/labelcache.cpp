// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/labelcache.h"

namespace chart {

namespace {
// Ranges change with every edit; a few pages of labels are kept. A page of
// label pictures takes about half a megabyte at 1x, two at 2x.
constexpr size_t kMaxFonts = 64;
// Counted across the texts of every font together, not per font.
constexpr qsizetype kMaxTexts = 2000;
// 4 << 20 bytes is 4 MiB of picture data, summed from each picture's sizeInBytes() when it is
// made.
constexpr qsizetype kMaxPictureBytes = 4 << 20;
} // namespace

// The bounds are checked only here, so a frame may run past them; once one is passed, everything
// empties at the start of the next frame, the overlay's last layout included.
void LabelCache::startFrame() {
    if (m_fonts.size() <= kMaxFonts && m_textCount <= kMaxTexts &&
        m_pictureBytes <= kMaxPictureBytes)
        return;
    m_fonts.clear();
    m_texts.clear();
    m_textCount = 0;
    m_pictures.clear();
    m_pictureBytes = 0;
    m_layout.reset();
}

// A miss resolves the font for the device and keys it by its own key plus DPI and ratio (ending in
// "@96x96@2" for 96 DPI at ratio 2); the deque's emplace_back leaves references handed out earlier
// valid.
const LabelCache::Font &LabelCache::font(const QFont &font, const QPaintDevice *device) {
    const DeviceMetrics metrics = DeviceMetrics::of(device);
    for (const Font &f : m_fonts)
        if (f.device == metrics && f.font == font)
            return f;
    // Without a device the font stays unresolved and the key's metrics are zeros.
    const QFont deviceFont = device ? QFont(font, device) : font;
    const QString key = font.key() + QLatin1Char('@') + QString::number(metrics.dpiX) +
                        QLatin1Char('x') + QString::number(metrics.dpiY) + QLatin1Char('@') +
                        QString::number(metrics.ratio);
    return m_fonts.emplace_back(
        Font{font, metrics, deviceFont, QFontMetrics(deviceFont, device), key});
}

// The lookup creates the font's inner hash if it is missing; only a miss counts toward kMaxTexts
// and prepares a new static text in the device font.
const LabelCache::Text &LabelCache::text(const Font &font, const QString &text) {
    QHash<QString, Text> &texts = m_texts[font.key];
    auto it = texts.constFind(text);
    if (it != texts.constEnd())
        return *it;
    ++m_textCount;
    Text t;
    t.text.setText(text);
    t.text.setTextFormat(Qt::PlainText);
    t.text.setPerformanceHint(QStaticText::AggressiveCaching);
    t.text.prepare(QTransform(), font.deviceFont);
    t.width = font.fm.horizontalAdvance(text);
    return *texts.insert(text, t);
}

int LabelCache::width(const QFont &font, const QPaintDevice *device, const QString &text) {
    return this->text(this->font(font, device), text).width;
}

// boundingRect is measured from the baseline, so adding the ascent makes it relative to the
// top-left corner where drawStaticText places the text.
QRect LabelCache::ink(const Font &font, const Text &text) {
    // Antialiasing and a glyph's place between pixels reach past its box.
    if (!text.ink)
        text.ink = font.fm.boundingRect(text.text.text())
                       .translated(0, font.fm.ascent())
                       .adjusted(-2, -2, 2, 2);
    return *text.ink;
}

// draw runs only on a miss; its bytes count toward the bound checked at the next startFrame().
const QImage &LabelCache::picture(const PictureKey &key, const std::function<QImage()> &draw) {
    auto it = m_pictures.constFind(key);
    if (it == m_pictures.constEnd()) {
        const QImage picture = draw();
        m_pictureBytes += picture.sizeInBytes();
        it = m_pictures.insert(key, picture);
    }
    return *it;
}

} // namespace chart
