#include "features/video/danmaku_canvas.h"

#include <QAbstractAnimation>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// A shadow of blur radius 2 is a Gaussian of this deviation.
constexpr double shadowSigma = 2 * 0.57735 + 0.5;
// Beyond this a texture may not be uploadable; a longer line is cut there.
constexpr int widestTexture = 8192;

// Blurs the alpha of a black picture in place: a separable Gaussian, one row pass and one column pass.
void blurAlpha(QImage &image, double sigma)
{
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        sum += kernel[i + radius];
    }
    for (float &weight : kernel)
        weight /= sum;

    const int w = image.width();
    const int h = image.height();
    std::vector<float> alpha(size_t(w) * h);
    std::vector<float> pass(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = float(qAlpha(line[x]));
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float value = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = x + k;
                if (sx >= 0 && sx < w)
                    value += alpha[size_t(y) * w + sx] * kernel[k + radius];
            }
            pass[size_t(y) * w + x] = value;
        }
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float value = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sy = y + k;
                if (sy >= 0 && sy < h)
                    value += pass[size_t(sy) * w + x] * kernel[k + radius];
            }
            line[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(value)), 0, 255));
        }
    }
}

// A bullet comment stands on one line.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}
} // namespace

// The window's animation clock: ticks with the frames the window draws, whatever the video does.
class DanmakuCanvas::FrameClock final : public QAbstractAnimation
{
public:
    explicit FrameClock(DanmakuCanvas *canvas) : QAbstractAnimation(canvas), m_canvas(canvas) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_canvas->advance(); }

private:
    DanmakuCanvas *m_canvas;
};

DanmakuCanvas::DanmakuCanvas(QQuickItem *parent) : QQuickItem(parent), m_clock(new FrameClock(this))
{
    setFlag(ItemHasContents);
    setClip(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setAcceptHoverEvents(false);
}

DanmakuCanvas::~DanmakuCanvas()
{
    m_clock->stop();
}

void DanmakuCanvas::setItems(const QList<DanmakuItem> &items)
{
    m_items = items;
    Q_EMIT itemsChanged();
    // The first rebuild by the owner starts the first entries, not the value the canvas is created with.
    if (!isComponentComplete() || (items.isEmpty() && m_engine.isEmpty()))
        return;
    // The clock stops only once nothing is in flight, so starting it again from zero loses no one's progress.
    const bool restart = !m_frozenTime && m_clock->state() != QAbstractAnimation::Running;
    const int started = m_engine.take(items, restart ? Ms(0) : now());
    const auto &entries = m_engine.entries();
    for (qsizetype i = entries.size() - started; i < entries.size(); ++i) {
        const DanmakuEngine::Entry &entry = entries.at(i);
        Sprite sprite = draw(entry.item.text(), DanmakuEngine::fontPxOf(entry.item, m_engine.fontSize()),
                             DanmakuEngine::colorOf(entry.item, m_engine.opacity()));
        m_sprites.insert(entry.id, std::move(sprite));
    }
    if (m_engine.isEmpty())
        return;
    if (restart)
        m_clock->start();
    advance();
}

void DanmakuCanvas::setTextOpacity(double opacity)
{
    if (opacity == m_engine.opacity())
        return;
    m_engine.setDisplay(opacity, m_engine.fontSize());
    Q_EMIT textOpacityChanged();
    if (!m_engine.isEmpty())
        advance();
}

void DanmakuCanvas::setFontSize(double fontSize)
{
    if (fontSize == m_engine.fontSize())
        return;
    m_engine.setDisplay(m_engine.opacity(), fontSize);
    Q_EMIT fontSizeChanged();
    if (!m_engine.isEmpty())
        advance();
}

void DanmakuCanvas::setFrozenTime(std::optional<Ms> time)
{
    if (!time) {
        m_engine.clear();
        m_frozenTime.reset();
        advance();
        return;
    }
    m_clock->stop();
    m_frozenTime = time;
    advance();
}

void DanmakuCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A running clock places the comments at its next tick anyway.
    if (m_frozenTime || m_clock->state() != QAbstractAnimation::Running)
        advance();
}

DanmakuCanvas::Ms DanmakuCanvas::now() const
{
    return m_frozenTime ? *m_frozenTime : Ms(m_clock->currentTime());
}

void DanmakuCanvas::advance()
{
    const QList<DanmakuEngine::Placement> placements = m_engine.layout(width(), height(), now());
    const qreal ratio = devicePixelRatio();
    const auto snap = [ratio](double value) { return std::round(value * ratio) / ratio; };

    QSet<quint64> live;
    m_frame.clear();
    m_frame.reserve(placements.size());
    for (const DanmakuEngine::Placement &placement : placements) {
        live.insert(placement.id);
        auto sprite = m_sprites.find(placement.id);
        if (sprite == m_sprites.end())
            continue;
        if (sprite->fontPx != placement.fontPx || sprite->color != placement.color.rgba()) {
            // The viewer changed the size or opacity while this comment flew.
            const auto entry = std::find_if(m_engine.entries().begin(), m_engine.entries().end(),
                                            [&](const DanmakuEngine::Entry &e) { return e.id == placement.id; });
            *sprite = draw(entry->item.text(), placement.fontPx, placement.color);
        }
        const double pad = sprite->padding;
        const QSizeF size = QSizeF(sprite->image.size()) / sprite->image.devicePixelRatio();
        double left = placement.x - pad;
        double top = placement.y - pad;
        using Anchor = DanmakuEngine::Placement::Anchor;
        if (placement.anchor != Anchor::TopLeft)
            left -= sprite->textSize.width() / 2;
        if (placement.anchor == Anchor::BottomCentre)
            top -= sprite->textSize.height();
        m_frame.append(Piece{placement.id, QRectF(snap(left), snap(top), size.width(), size.height())});
    }
    m_sprites.removeIf([&live](const auto &sprite) { return !live.contains(sprite.key()); });
    if (m_engine.isEmpty())
        m_clock->stop();
    update();
}

DanmakuCanvas::Sprite DanmakuCanvas::draw(const QString &rawText, double fontPx, const QColor &color)
{
    const QString text = oneLine(rawText);
    const qreal ratio = devicePixelRatio();
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(fontPx * ratio))));
    const QFontMetricsF metrics(font);
    const int pad = int(std::ceil(3 * shadowSigma * ratio));
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(text)));
    const int textHeight = int(std::ceil(metrics.height()));

    Sprite sprite;
    sprite.fontPx = fontPx;
    sprite.color = color.rgba();
    sprite.generation = m_nextGeneration++;
    sprite.padding = pad / ratio;
    sprite.textSize = QSizeF(textWidth / ratio, textHeight / ratio);
    QImage image(std::min(textWidth + 2 * pad, widestTexture), textHeight + 2 * pad,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPointF baseline(pad, pad + metrics.ascent());
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(baseline, text);
    }
    blurAlpha(image, shadowSigma * ratio);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(baseline, text);
    }
    image.setDevicePixelRatio(ratio);
    sprite.image = std::move(image);
    return sprite;
}

qreal DanmakuCanvas::devicePixelRatio() const
{
    if (QQuickWindow *shown = window())
        return shown->effectiveDevicePixelRatio();
    return qApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QSGNode *DanmakuCanvas::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGNode *root = old;
    if (!root) {
        // A new scene graph: whatever nodes were kept belonged to the old one.
        root = new QSGNode;
        m_nodes.clear();
    }
    QSet<quint64> live;
    for (const Piece &piece : std::as_const(m_frame))
        live.insert(piece.id);
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        root->removeChildNode(it->node);
        delete it->node;
        it = m_nodes.erase(it);
    }
    QQuickWindow *shown = window();
    for (const Piece &piece : std::as_const(m_frame)) {
        const Sprite &sprite = *m_sprites.constFind(piece.id);
        RenderedNode &rendered = m_nodes[piece.id];
        if (rendered.generation != sprite.generation) {
            if (rendered.node) {
                root->removeChildNode(rendered.node);
                delete rendered.node;
            }
            rendered.node = shown->createImageNode();
            rendered.node->setTexture(shown->createTextureFromImage(sprite.image, QQuickWindow::TextureCanUseAtlas));
            rendered.node->setOwnsTexture(true);
            rendered.node->setFiltering(QSGTexture::Linear);
            rendered.generation = sprite.generation;
            root->appendChildNode(rendered.node);
        }
        rendered.node->setRect(piece.rect);
    }
    return root;
}
