#pragma once
// A simple x-y line chart: a grey frame around the plot, a grey line at y = 0, the axis titles (the y
// title turned on its side) and coloured polylines. Ticks reserve room beside the plot; their labels
// and marks are not drawn.

#include <optional>
#include <vector>

#include <QColor>

#include "foundation/TextAttributes.h"
#include "foundation/Vec.h"
#include "ui/kit/View.h"

namespace orvella {

class ChartView : public ui::View {
public:
    struct Axis {
        struct Tick {
            AttributedString label;
            double position = 0; // data units
        };
        // A closed range of data values.
        struct Range {
            double lowerBound = 0;
            double upperBound = 1;
        };

        Axis(AttributedString label, Range range, double tickInterval, TextAttributes tickAttributes = {});

        AttributedString label;
        Range range;
        double tickInterval;
        TextAttributes tickAttributes; // kept for callers; the drawing does not use them

        // Computed on first use and kept: changing range or tickInterval later does not recompute them
        // (assign a new Axis instead).
        const std::vector<Tick>& ticks() const;
        double maxTickWidth() const;
        double maxTickHeight() const;

        // The multiples of the interval inside the range, each labelled with the one-digit placeholder
        // "9". A non-positive or non-finite interval gives none.
        static std::vector<Tick> defaultTicks(Range range, double tickInterval);

    private:
        mutable std::optional<std::vector<Tick>> ticks_;
        mutable std::optional<double> maxTickWidth_, maxTickHeight_;
    };

    struct Series {
        QColor color;
        std::vector<Vec2d> points; // x then y, data units
    };

    explicit ChartView(QWidget* parent = nullptr);

    double padding = 16;
    Axis yAxis;
    Axis xAxis;
    std::vector<Series> series;

    // Where a data point lies in the view at its current size (the mapping the drawing uses).
    QPointF mapToView(Vec2d point) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Mapping {
        double left, top, sx, sy;
    };
    Mapping mapping() const;
};

} // namespace orvella
