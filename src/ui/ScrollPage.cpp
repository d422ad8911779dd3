#include "ui/ScrollPage.h"

#include <QScrollArea>
#include <QScrollBar>

#include "ui/kit/ViewController.h"

namespace orvella {

QScrollArea* makeScrollPage(QWidget* content, QWidget* parent) {
    auto* page = new QScrollArea(parent);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true); // the content is as wide as the page
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setStyleSheet("QScrollArea { background: transparent; }");
    page->viewport()->setAutoFillBackground(false);
    page->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on; the background shows through
    // A wheel notch moves the page by three lines, whatever the content's height when it was set.
    page->verticalScrollBar()->setSingleStep(ui::kScrollLinePixels);
    return page;
}

} // namespace orvella
