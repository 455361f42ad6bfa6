/*
 * Keeps anchored children in place when their container is resized. AnchorLayout records each
 * child's geometry and the container's size when it is registered. On every Resize of the
 * container, place() runs both axes through anchored_span, always measuring from that record. The
 * anchors are stored as property text, which parse and text convert both ways.
 */
#include "ui/anchors.h"

#include <QEvent>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace vardelo {

Anchors Anchors::parse(const QString& text) {
    // Names are trimmed and matched exactly, and unknown names are ignored. An empty text gives
    // all four edges false, not the struct's defaults.
    const QStringList names = text.split(',', Qt::SkipEmptyParts);
    const auto has = [&names](const char* name) {
        return std::any_of(names.begin(), names.end(),
                           [name](const QString& item) { return item.trimmed() == QLatin1String(name); });
    };
    return Anchors{has("left"), has("top"), has("right"), has("bottom")};
}

QString Anchors::text() const {
    // The order is fixed at left, top, right, bottom, so each set of anchors has one spelling. No
    // edges gives an empty string.
    QStringList names;
    if (left) names << QStringLiteral("left");
    if (top) names << QStringLiteral("top");
    if (right) names << QStringLiteral("right");
    if (bottom) names << QStringLiteral("bottom");
    return names.join(',');
}

Span anchored_span(Span base, int base_parent, int parent, bool near, bool far, int max_extent) {
    Span result = base;
    if (near && far) {
        // Stretching keeps the far gap: with start 10, extent 20, base parent 100 and parent 150,
        // the extent becomes 70, which still ends 30 before the far edge.
        result.extent = parent - base.start - (base_parent - base.start - base.extent);
    } else if (far) {
        // For the same example anchored only at the far end, start becomes 150 - 90 = 60.
        result.start = parent - (base_parent - base.start);
    } else if (!near && base_parent > 0) {
        // The centre keeps its fraction of the parent, in doubled units so that
        // odd extents stay exact.
        const long long centre_twice = 2LL * base.start + base.extent;
        // For the same example anchored at neither end, centre_twice 40 becomes 60, so start is
        // (60 - 20) / 2 = 20 and the centre moves from 20 to 30. A base parent of zero or less
        // leaves the span as recorded.
        const long long moved = centre_twice * parent / base_parent;
        result.start = static_cast<int>((moved - base.extent) / 2);
    }
    result.extent = std::clamp(result.extent, 0, std::max(0, max_extent));
    return result;
}

AnchorLayout::AnchorLayout(QWidget& container) : container_(container) {
    for (QObject* object : container.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow()) continue;
        const QVariant anchors = child->property(kAnchorsProperty);
        if (!anchors.isValid()) continue;
        entries_.push_back(Entry{child, Anchors::parse(anchors.toString()), child->geometry(), container.size()});
    }
    container.installEventFilter(this);
}

void AnchorLayout::set_anchors(QWidget& child, const Anchors& anchors) {
    // The property is written as well, so a layout built later on this container picks the child
    // up with the same anchors.
    child.setProperty(kAnchorsProperty, anchors.text());
    const Entry fresh{&child, anchors, child.geometry(), container_.size()};
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&child](const Entry& entry) { return entry.child == &child; });
    if (found == entries_.end()) {
        entries_.push_back(fresh);
    } else {
        *found = fresh;
    }
}

void AnchorLayout::apply() {
    for (const Entry& entry : entries_) place(entry);
}

void AnchorLayout::place(const Entry& entry) const {
    const QRect& base = entry.base_geometry;
    const QSize parent = container_.size();
    const Span x = anchored_span({base.x(), base.width()}, entry.base_parent_size.width(), parent.width(),
                                 entry.anchors.left, entry.anchors.right, entry.child->maximumWidth());
    const Span y = anchored_span({base.y(), base.height()}, entry.base_parent_size.height(), parent.height(),
                                 entry.anchors.top, entry.anchors.bottom, entry.child->maximumHeight());
    entry.child->setGeometry(x.start, y.start, x.extent, y.extent);
}

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &container_ && event->type() == QEvent::Resize) apply();
    return QObject::eventFilter(watched, event);
}

}  // namespace vardelo
