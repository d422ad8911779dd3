#pragma once
// A text label with a text colour and a layer.

#include <string>

#include <QColor>
#include <QLabel>

namespace orvella::ui {

class Label : public QLabel {
public:
    explicit Label(QWidget* parent = nullptr);

    void setText(const std::string& text);
    std::string text() const { return QLabel::text().toStdString(); }
    bool hasText() const { return !QLabel::text().isEmpty(); }

    void setTextColor(const QColor& color);
    QColor textColor() const { return textColor_; }

protected:
    virtual void didMoveToWindow() {}
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor textColor_{0, 0, 0};
    bool notifiedOnce_ = false;
};

} // namespace orvella::ui
