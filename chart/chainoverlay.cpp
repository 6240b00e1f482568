// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chainoverlay.h"

#include "calc/units.h"
#include "chart/chartcanvas.h"
#include "chart/devicemetrics.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <any>
#include <cmath>
#include <cstdlib>

namespace chart::overlays {
namespace {

const QColor kClipColour(0xFF, 0x40, 0xFF);
const QColor kTargetColour(0xFF, 0xFF, 0xFF);
const QColor kNoiseFloorColour(0x40, 0xC0, 0xFF);
// The chain's zone: its own hatch background beside the red, orange and
// grey of the microphone's zones.
const QColor kChainZoneColour(0x80, 0x00, 0x80);
const QColor kHatchLines(0xC0, 0xC0, 0xC0); // as the microphone's zones
const QColor kAnswerColour(0xFF, 0xFF, 0xFF);

constexpr int kLabelInset = 4;  // from the plot area's side edges
constexpr int kArrowRoom = 12;  // an arrow and the space after it
constexpr int kLabelGap = 8;    // between a level's two labels on one row
constexpr int kCaptionGap = 16; // between the answer line and the side captions
constexpr int kLabelPoints = 8;
constexpr int kAnswerPoints = 9;

QColor roleColour(ChainRole role) {
    switch (role) {
    case ChainRole::ClipPoint:
        return kClipColour;
    case ChainRole::Target:
        return kTargetColour;
    case ChainRole::NoiseFloor:
        return kNoiseFloorColour;
    }
    return kClipColour;
}

Qt::PenStyle rolePen(ChainRole role) {
    switch (role) {
    case ChainRole::ClipPoint:
        return Qt::SolidLine;
    case ChainRole::Target:
        return Qt::DashLine;
    case ChainRole::NoiseFloor:
        return Qt::DotLine;
    }
    return Qt::SolidLine;
}

QRect textBox(const Text &t, const TextWidth &width, const TextHeight &height) {
    if (t.text.isEmpty())
        return {};
    return QRect(t.pos, QSize(width(t.text, t.font), height(t.font)));
}

// The other overlays' texts, which the chain's texts keep clear of.
std::vector<QRect> overlayTexts(const Input &in, const TextWidth &width, const TextHeight &height) {
    const SourceMarkers markers = sourceMarkers(in, width);
    std::vector<Text> texts = {markers.sourceText, markers.outputText, maxLevelZone(in).caption,
                               noiseZone(in).caption, referenceLines(in).label94};
    const Zone clipping = clippingZone(in);
    if (clipping.drawn)
        texts.push_back(clipping.caption);
    std::vector<QRect> boxes;
    for (const Text &t : texts)
        if (const QRect box = textBox(t, width, height); box.isValid())
            boxes.push_back(box);
    return boxes;
}

// Those inside the plot area, which labels keep clear of.
std::vector<QRect> otherTexts(const Input &in, const TextWidth &width, const TextHeight &height) {
    std::vector<QRect> boxes = overlayTexts(in, width, height);
    std::erase_if(boxes, [&in](const QRect &box) { return !box.intersects(in.chartRect); });
    return boxes;
}

// The widest stretch of [left, right) on the rows of `band` that no box in
// `taken` stands on, each box kept `gap` away.
std::pair<int, int> widestFree(int left, int right, const QRect &band,
                               const std::vector<QRect> &taken, int gap) {
    std::vector<std::pair<int, int>> blocked;
    for (const QRect &r : taken)
        if (r.top() <= band.bottom() && r.bottom() >= band.top())
            blocked.emplace_back(r.left() - gap, r.right() + 1 + gap);
    std::sort(blocked.begin(), blocked.end());
    std::pair<int, int> best{left, left};
    int from = left;
    const auto consider = [&](int to) {
        to = std::min(to, right);
        if (to - from > best.second - best.first)
            best = {from, to};
    };
    for (const auto &[a, b] : blocked) {
        consider(a);
        from = std::max(from, b);
    }
    consider(right);
    return best;
}

// A level's two label boxes, relative to the top of its block.
struct LabelBlock {
    QRect acoustic;
    QRect electric;
    int height = 0;
    QRect at(const QRect &box, int top) const { return box.translated(0, top); }
    bool freeAt(int top, const std::vector<QRect> &taken) const {
        const QRect a = at(acoustic, top);
        const QRect e = at(electric, top);
        return std::none_of(taken.begin(), taken.end(), [&](const QRect &r) {
            return r.intersects(a) || (e.isValid() && r.intersects(e));
        });
    }
};

// The free top nearest to `wanted` between `lo` and `hi`: `wanted` itself,
// a bound, or a row just clear of a box already taken; none when no row is free.
std::optional<int> nearestFreeTop(const LabelBlock &block, int wanted, int lo, int hi,
                                  const std::vector<QRect> &taken) {
    std::vector<int> candidates = {wanted, lo, hi};
    for (const QRect &r : taken)
        for (const QRect &box : {block.acoustic, block.electric}) {
            if (!box.isValid())
                continue;
            candidates.push_back(r.top() - box.height() - box.top());
            candidates.push_back(r.bottom() + 1 - box.top());
        }
    // Nearest first, the lower of two at one distance.
    const auto nearer = [wanted](int a, int b) {
        const long da = std::labs(static_cast<long>(a) - wanted);
        const long db = std::labs(static_cast<long>(b) - wanted);
        return da != db ? da < db : a > b;
    };
    std::sort(candidates.begin(), candidates.end(), nearer);
    for (int c : candidates)
        if (c >= lo && c <= hi && block.freeAt(c, taken))
            return c;
    return std::nullopt;
}

QPolygon arrow(int x, int top, int h, int outside) {
    // Pointing up at the top edge, down at the bottom one.
    const int tip = outside < 0 ? top + 1 : top + h - 2;
    const int base = outside < 0 ? top + h - 3 : top + 2;
    QPolygon p;
    p << QPoint(x, base) << QPoint(x + 8, base) << QPoint(x + 4, tip);
    return p;
}

QString elided(const QString &text, const FontSpec &font, int room, const TextWidth &width) {
    const QString ellipsis(QChar(0x2026));
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (width(text.left(mid) + ellipsis, font) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo == 0 ? QString() : text.left(lo).trimmed() + ellipsis;
}

Text answerLine(const Input &in, const QString &answer, const TextWidth &width,
                const TextHeight &height) {
    const SideCaptions captions = sideCaptions(in, width);
    const int captionHeight = height(captions.acoustic.font);
    // Between the side captions, clear of any other text on their rows (the
    // maximum level's caption near the top): the answer's box would hide it.
    const QRect band(QPoint(0, captions.acoustic.pos.y()), QSize(1, captionHeight));
    const auto [left, right] =
        widestFree(captions.acoustic.pos.x() +
                       width(captions.acoustic.text, captions.acoustic.font) + kCaptionGap,
                   captions.electric.pos.x() - kCaptionGap, band, overlayTexts(in, width, height),
                   kCaptionGap);
    const int room = right - left;
    Text t{answer, {}, {kAnswerColour, kAnswerPoints, false}};
    if (room <= 0)
        return {};
    if (width(t.text, t.font) > room)
        t.font.pointSize = kLabelPoints;
    if (width(t.text, t.font) > room)
        t.text = elided(t.text, t.font, room, width);
    const int w = width(t.text, t.font);
    t.pos = QPoint(left + (room - w) / 2,
                   captions.acoustic.pos.y() + (captionHeight - height(t.font)) / 2);
    return t;
}

QFont fontOf(const QFont &face, const FontSpec &look) {
    QFont font = face;
    font.setPointSize(std::max(look.pointSize, 1));
    font.setBold(look.bold);
    return font;
}

// The chain measures and draws the same few dozen texts on every paint, and
// shaping them is most of what drawing them costs: each is shaped once per
// font and device, in the chart's cache.
void drawShaped(QPainter &p, LabelCache &cache, const Text &t) {
    const QFont font = fontOf(p.font(), t.font);
    p.setFont(font);
    p.setPen(t.font.color);
    p.drawStaticText(t.pos, cache.text(cache.font(font, p.device()), t.text).text);
}

// Where the device's pixels are those of a picture: a raster device, an
// opaque plain painter and a box on whole device pixels at a uniform scale.
bool picturesDrawAlike(const QPainter &p, const QRect &box) {
    const QTransform device = p.deviceTransform();
    const qreal scale = device.m11();
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster || p.opacity() != 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        device.type() > QTransform::TxScale || device.m22() != scale || !(scale > 0))
        return false;
    const QPointF corner = device.map(QPointF(box.topLeft()));
    return corner == QPointF(qRound(corner.x()), qRound(corner.y())) &&
           scale * box.width() == qRound(scale * box.width());
}

// A label on its cleared box: the box's pixels, drawn once and copied on
// every later paint (rasterising glyphs is what drawing a label costs).
void drawLabel(QPainter &p, LabelCache &cache, const Text &t, const QRect &box,
               const QColor &background) {
    if (t.text.isEmpty() || !box.isValid())
        return;
    if (!picturesDrawAlike(p, box) || background.alpha() != 255) {
        p.fillRect(box, background);
        drawShaped(p, cache, t);
        return;
    }
    const qreal scale = p.deviceTransform().m11();
    LabelCache::PictureKey key;
    key.font = cache.font(fontOf(p.font(), t.font), p.device()).key;
    key.text = t.text;
    key.color = t.font.color.rgba();
    key.background = background.rgba();
    key.hints = p.renderHints().toInt();
    key.scale = scale;
    key.origin = QPointF(t.pos - box.topLeft()) * scale;
    key.size = QSize(qRound(box.width() * scale), qRound(box.height() * scale));
    const QImage &picture = cache.picture(key, [&] {
        QImage image(key.size, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        // Fonts take their pixel size from the device's resolution.
        image.setDotsPerMeterX(qRound(p.device()->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(p.device()->logicalDpiY() / 0.0254));
        image.fill(background);
        QPainter ip(&image);
        ip.setRenderHints(p.renderHints());
        ip.setFont(fontOf(p.font(), t.font));
        Text at = t;
        at.pos = t.pos - box.topLeft();
        drawShaped(ip, cache, at);
        ip.end();
        return image;
    });
    p.drawImage(box.topLeft(), picture);
}

// The hatched range above the lowest clip point, up to the microphone's own
// zone above its maximum level; not drawn where that zone covers it all.
Zone chainZone(const Input &in, const Chain &chain) {
    Zone zone;
    if (!chain.clipZoneFrom || !std::isfinite(*chain.clipZoneFrom) || !in.leftRow)
        return zone;
    const QRect &p = in.chartRect;
    const int r = in.leftRow(*chain.clipZoneFrom);
    const int top = std::max(p.top(), in.leftRow(in.maxLevel));
    if (r > top) {
        zone.drawn = true;
        zone.rect.setCoords(p.left(), top, p.right(), std::min(r, p.bottom()));
        zone.hatchBackground = kChainZoneColour;
    }
    return zone;
}

// A level measured: its row, line and texts, its labels' block and the top
// the block would like; placing gives the labels their boxes.
struct MeasuredLevel {
    ChainLevelLayout layout;
    LabelBlock block;
    int wanted = 0;
    bool labelled = true; // false: its row's first level's label names it
};

// Every level with a finite value, measured, in the order their labels would
// like to stand from the top (`h`: a label's height).
std::vector<MeasuredLevel> measureLevels(const Input &in, const Chain &chain,
                                         const TextWidth &width, int h) {
    std::vector<MeasuredLevel> measured;
    const QRect &p = in.chartRect;
    // Levels on one row of the plot share one label, which names them all.
    const size_t n = in.leftRow ? chain.levels.size() : 0;
    std::vector<QString> acousticTexts(n);
    std::vector<bool> sharesLabel(n, false);
    for (size_t i = 0; i < n; ++i) {
        acousticTexts[i] = chain.levels[i].acousticText;
        if (!std::isfinite(chain.levels[i].level))
            continue;
        const int row = in.leftRow(chain.levels[i].level);
        for (size_t j = 0; j < i; ++j)
            if (!sharesLabel[j] && std::isfinite(chain.levels[j].level) &&
                in.leftRow(chain.levels[j].level) == row) {
                acousticTexts[j] += QStringLiteral(" \u00b7 ") + chain.levels[i].acousticText;
                sharesLabel[i] = true;
                break;
            }
    }
    for (size_t i = 0; i < n; ++i) {
        const ChainLevel &level = chain.levels[i];
        if (!std::isfinite(level.level))
            continue;
        MeasuredLevel q;
        ChainLevelLayout &l = q.layout;
        l.index = i;
        l.row = in.leftRow(level.level);
        l.outside = l.row < p.top() ? -1 : l.row > p.bottom() ? 1 : 0;
        l.penStyle = rolePen(level.role);
        const FontSpec font{roleColour(level.role), kLabelPoints, true};
        l.acoustic = {acousticTexts[i], {}, font};
        l.electric = {level.electricText, {}, font};
        q.labelled = !sharesLabel[i];
        if (l.outside == 0)
            l.line = QLine(p.left(), l.row, p.right(), l.row);

        const int room = l.outside != 0 ? kArrowRoom : 0;
        const int wA = width(l.acoustic.text, font);
        const int wE = level.electricText.isEmpty() ? 0 : width(level.electricText, font);
        const int xA = p.left() + kLabelInset + room;
        const int xE = p.right() - kLabelInset - room - wE;
        // Too narrow a plot for both on one row puts the electric label below.
        const int dy = wE > 0 && xA + wA + kLabelGap > xE ? h : 0;
        q.block.acoustic = QRect(xA, 0, std::max(wA, 1), h);
        if (wE > 0)
            q.block.electric = QRect(xE, dy, wE, h);
        q.block.height = h + dy;
        // A label stands on its line, or below it where the plot's top is near.
        if (l.outside < 0)
            q.wanted = p.top() + 1;
        else if (l.outside > 0)
            q.wanted = p.bottom() - q.block.height;
        else
            q.wanted = l.row - h >= p.top() ? l.row - h : l.row + 1;
        measured.push_back(std::move(q));
    }
    std::stable_sort(
        measured.begin(), measured.end(),
        [](const MeasuredLevel &a, const MeasuredLevel &b) { return a.wanted < b.wanted; });
    return measured;
}

// Each level's labels at the free place nearest the one they would like,
// clear of `taken` (the other overlays' texts) and of the labels placed
// before them, with an arrow where the level is off the plot. A plot too low
// for every label keeps the lines: a label would only cover another.
std::vector<ChainLevelLayout> placeLevels(std::vector<MeasuredLevel> measured, const QRect &p,
                                          int h, std::vector<QRect> taken) {
    std::vector<ChainLevelLayout> placed;
    for (MeasuredLevel &q : measured) {
        ChainLevelLayout &l = q.layout;
        const std::optional<int> free =
            q.labelled
                ? nearestFreeTop(q.block, q.wanted, p.top() + 1, p.bottom() - q.block.height, taken)
                : std::nullopt;
        if (!free) {
            l.acoustic.text.clear();
            l.electric.text.clear();
            placed.push_back(std::move(l));
            continue;
        }
        const int top = *free;
        l.acousticBox = q.block.at(q.block.acoustic, top);
        taken.push_back(l.acousticBox);
        l.acoustic.pos = l.acousticBox.topLeft();
        if (q.block.electric.isValid()) {
            l.electricBox = q.block.at(q.block.electric, top);
            taken.push_back(l.electricBox);
            l.electric.pos = l.electricBox.topLeft();
        }
        if (l.outside != 0) {
            l.acousticArrow =
                arrow(l.acousticBox.left() - kArrowRoom, l.acousticBox.top(), h, l.outside);
            if (l.electricBox.isValid())
                l.electricArrow = arrow(l.electricBox.right() + kArrowRoom - 7, l.electricBox.top(),
                                        h, l.outside);
        }
        placed.push_back(std::move(l));
    }
    return placed;
}

} // namespace

ChainLayout chainLayout(const Input &in, const Chain &chain, const TextWidth &width,
                        const TextHeight &height) {
    ChainLayout out;
    out.zone = chainZone(in, chain);
    if (!chain.answer.isEmpty()) {
        out.answer = answerLine(in, chain.answer, width, height);
        out.answerDrawn = !out.answer.text.isEmpty();
        if (out.answerDrawn)
            out.answerBox = QRect(out.answer.pos, QSize(width(out.answer.text, out.answer.font),
                                                        height(out.answer.font)));
    }
    const int h = std::max(height(FontSpec{kClipColour, kLabelPoints, true}), 1);
    out.levels = placeLevels(measureLevels(in, chain, width, h), in.chartRect, h,
                             otherTexts(in, width, height));
    return out;
}

namespace {

// Everything a layout is made from: the chain, the values and rows of what
// the other overlays place, the plot and chart rectangles, the face and the
// device's measures.
struct LayoutKey {
    std::vector<ChainLevel> levels;
    std::optional<double> clipZoneFrom;
    QString answer;
    std::vector<double> values;
    std::vector<int> rows;
    QRect chartRect;
    QRect chartBounds;
    QFont face;
    DeviceMetrics device;

    bool operator==(const LayoutKey &o) const {
        const auto sameLevel = [](const ChainLevel &a, const ChainLevel &b) {
            return a.level == b.level && a.role == b.role && a.acousticText == b.acousticText &&
                   a.electricText == b.electricText;
        };
        return std::equal(levels.begin(), levels.end(), o.levels.begin(), o.levels.end(),
                          sameLevel) &&
               clipZoneFrom == o.clipZoneFrom && answer == o.answer && values == o.values &&
               rows == o.rows && chartRect == o.chartRect && chartBounds == o.chartBounds &&
               device == o.device && face == o.face;
    }
};

LayoutKey layoutKey(const Input &in, const Chain &chain, const QFont &face,
                    const QPaintDevice *device) {
    LayoutKey k{
        chain.levels, chain.clipZoneFrom,       chain.answer, {}, {}, in.chartRect, in.chartBounds,
        face,         DeviceMetrics::of(device)};
    k.values = {in.digital ? 1.0 : 0.0, in.maxLevel, in.noiseLevel, in.sourceLevel, in.micOutLevel};
    const auto left = [&in](double v) { return in.leftRow ? in.leftRow(v) : 0; };
    const auto right = [&in](double v) { return in.rightRow ? in.rightRow(v) : 0; };
    k.rows = {left(calc::conv::kSensRefSpl), left(in.maxLevel),     left(in.sourceLevel),
              right(in.noiseLevel),          right(in.micOutLevel), right(0)};
    for (const ChainLevel &l : chain.levels)
        k.rows.push_back(std::isfinite(l.level) ? left(l.level) : 0);
    if (chain.clipZoneFrom && std::isfinite(*chain.clipZoneFrom))
        k.rows.push_back(left(*chain.clipZoneFrom));
    return k;
}

// A repaint of an unchanged chart lays the chain out as the paint before did.
using LastLayout = std::pair<LayoutKey, ChainLayout>;
const ChainLayout &cachedLayout(LabelCache &cache, const Input &in, const Chain &chain,
                                const QFont &face, const QPaintDevice *device,
                                const TextWidth &width, const TextHeight &height) {
    LayoutKey key = layoutKey(in, chain, face, device);
    std::any &slot = cache.lastLayout();
    const LastLayout *last = std::any_cast<LastLayout>(&slot);
    if (!last || !(last->first == key))
        last = &slot.emplace<LastLayout>(std::move(key), chainLayout(in, chain, width, height));
    return last->second;
}

} // namespace

void DrawChainZone(ChartCanvas &canvas, const ChainLayout &layout) {
    const Zone &z = layout.zone;
    if (!z.drawn)
        return;
    // The hatch alone: its edges are the plot's, the microphone's zone and
    // the clip point's line, each drawn over it, and a dotted outline is
    // most of what a zone costs to draw.
    canvas.setPenStyle(Qt::NoPen);
    canvas.setBrushColor(kHatchLines);
    canvas.setBrushStyle(ChartCanvas::BrushStyle::Hatched);
    canvas.setHatchBackground(z.hatchBackground);
    canvas.rectangle(z.rect.left(), z.rect.top(), z.rect.right(), z.rect.bottom());
}

void DrawChainLevels(ChartCanvas &canvas, const ChainLayout &layout, const QColor &background) {
    canvas.setPenWidth(1);
    for (const ChainLevelLayout &l : layout.levels) {
        if (l.line.isNull())
            continue;
        canvas.setPenColor(l.acoustic.font.color);
        canvas.setPenStyle(l.penStyle);
        canvas.line(l.line.x1(), l.line.y1(), l.line.x2(), l.line.y2());
    }
    canvas.setPenStyle(Qt::SolidLine);
    canvas.setBrushStyle(ChartCanvas::BrushStyle::Solid);
    QPainter &p = canvas.painter();
    for (const ChainLevelLayout &l : layout.levels) {
        // A cleared box keeps a label legible over hatches and lines.
        drawLabel(p, canvas.cache(), l.acoustic, l.acousticBox, background);
        drawLabel(p, canvas.cache(), l.electric, l.electricBox, background);
        canvas.setPenColor(l.acoustic.font.color);
        canvas.setBrushColor(l.acoustic.font.color);
        for (const QPolygon *a : {&l.acousticArrow, &l.electricArrow})
            if (!a->isEmpty())
                canvas.polygon(*a);
    }
    if (layout.answerDrawn)
        drawLabel(p, canvas.cache(), layout.answer, layout.answerBox, background);
}

void DrawAll(ChartCanvas &canvas, const Input &in, const Chain &chain, const QColor &background) {
    if (chain.empty()) {
        DrawAll(canvas, in);
        return;
    }
    QPainter &p = canvas.painter();
    const QFont face = p.font();
    LabelCache &cache = canvas.cache();
    const TextWidth width = [&](const QString &text, const FontSpec &look) {
        return cache.width(fontOf(face, look), p.device(), text);
    };
    // A handful of fonts: each one's height measured once.
    std::vector<std::pair<FontSpec, int>> heights;
    const TextHeight height = [&](const FontSpec &look) {
        for (const auto &[known, h] : heights)
            if (known.pointSize == look.pointSize && known.bold == look.bold)
                return h;
        const int h = QFontMetrics(fontOf(face, look), p.device()).height();
        heights.emplace_back(look, h);
        return h;
    };
    const ChainLayout &layout = cachedLayout(cache, in, chain, face, p.device(), width, height);
    DrawSideCaptions(canvas, in);
    DrawReferenceLines(canvas, in);
    DrawSourceMarkers(canvas, in);
    DrawChainZone(canvas, layout);
    DrawMaxLevelZone(canvas, in);
    DrawClippingZone(canvas, in);
    DrawNoiseZone(canvas, in);
    DrawAcousticRangeBar(canvas, in);
    DrawElectricRangeBar(canvas, in);
    // The source again, over the zones: a source that clips stays in sight.
    DrawSourceMarkers(canvas, in);
    DrawChainLevels(canvas, layout, background);
}

} // namespace chart::overlays
