#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace vardelo {

// The edges of its parent to which a control keeps its distance. The form
// description names them in the dynamic property "anchors" of each control,
// as a comma-separated list of left, top, right and bottom ("" for none).
struct Anchors {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;

    static Anchors parse(const QString& text);
    QString text() const;
    friend bool operator==(const Anchors&, const Anchors&) = default;
};

inline constexpr char kAnchorsProperty[] = "anchors";

// One axis of the anchor rules. Anchored at both ends, a control stretches;
// at one end, it keeps its distance to that end; at neither, its centre keeps
// the same fraction of the parent's extent. Returns the new start and extent,
// with the extent bounded by [0, max_extent].
struct Span {
    int start = 0;
    int extent = 0;
    friend bool operator==(const Span&, const Span&) = default;
};
Span anchored_span(Span base, int base_parent, int parent, bool near, bool far, int max_extent);

// Keeps the direct children of a container where their anchors say while the
// container is resized. Each child is measured against its geometry and the
// container's size at the moment it was registered, so rounding never
// accumulates over many resizes.
class AnchorLayout : public QObject {
public:
    // Registers every direct child of the container that carries the anchors
    // property, at their current geometry.
    explicit AnchorLayout(QWidget& container);

    // Gives a child new anchors from now on: its present geometry and the
    // container's present size become its new reference.
    void set_anchors(QWidget& child, const Anchors& anchors);

    // Places every registered child for the container's present size.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* child;
        Anchors anchors;
        QRect base_geometry;
        QSize base_parent_size;
    };

    void place(const Entry& entry) const;

    QWidget& container_;
    std::vector<Entry> entries_;
};

}  // namespace vardelo
