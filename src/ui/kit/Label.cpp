#include "ui/kit/Label.h"

#include <QPainter>

#include "ui/kit/Layer.h"
#include "ui/kit/View.h"

namespace orvella::ui {

Label::Label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextColor(textColor_);
}

void Label::setText(const std::string& text) {
    QLabel::setText(QString::fromStdString(text));
}

void Label::setTextColor(const QColor& color) {
    textColor_ = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

bool Label::event(QEvent* event) {
    bool result = QLabel::event(event);
    if (isMoveToWindowEvent(event, notifiedOnce_)) didMoveToWindow();
    return result;
}

void Label::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        paintLayerBackground(this, painter);
        paintLayerBorder(this, painter);
    }
    QLabel::paintEvent(event);
}

} // namespace orvella::ui
