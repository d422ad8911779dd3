#pragma once
// What a list row needs to know of a sky object. The sky object model lives above this module; the
// screens adapt their objects to this interface.

#include <optional>
#include <string>

#include <QImage>
#include <QSize>

namespace orvella {

class TableCellObject {
public:
    virtual ~TableCellObject() = default;
    virtual std::string tableText() const = 0;
    virtual std::string tableSubtext() const = 0;
    // False dims the row (an object below the horizon in the planetarium view).
    virtual bool tableEnabled() const = 0;
    // The object's own thumbnail from the resources, or nothing.
    virtual std::optional<QImage> bundleThumbnail() const = 0;
    // An icon for the object's kind, or nothing.
    virtual std::optional<QImage> categoryThumbnail() const = 0;
    // The object rendered alone as the observer sees it now, at this size in points.
    virtual QImage snapshotImage(QSize size) const = 0;
};

} // namespace orvella
