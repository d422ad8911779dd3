#pragma once
// The base of the themed views: it colours itself from the current palette when it enters a window and
// again on every "styleChanged".

#include "ui/StyleObserver.h"
#include "ui/kit/View.h"

namespace orvella {

class View : public ui::View, protected StyleObserver {
public:
    explicit View(QWidget* parent = nullptr);

    // Sets the colours of the current palette. The base only reminds subclasses to override it.
    virtual void applyStyle();

protected:
    void didMoveToWindow() override;
};

} // namespace orvella
