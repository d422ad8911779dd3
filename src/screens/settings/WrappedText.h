#pragma once
// Word-wrapped labels inside the settings' scrolling pages: the page lays out its column from the
// labels' minimum heights, so a wrapped label keeps its minimum height at the height its text needs at
// its current width.

class QLabel;

namespace orvella {

// Turns on word wrap and keeps the label's minimum height following its width.
void keepWrappedHeight(QLabel* label);

} // namespace orvella
