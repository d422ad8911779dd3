#pragma once
// The vertically scrolling page that long screens share (details pages, settings screens): the content
// is exactly as wide as the page, at least as tall as it, and scrolls up and down only; the page and its
// viewport are transparent, so the screen's background shows through.

class QScrollArea;
class QWidget;

namespace orvella {

// A new page holding the content (the page takes it).
QScrollArea* makeScrollPage(QWidget* content, QWidget* parent = nullptr);

} // namespace orvella
