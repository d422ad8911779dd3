#pragma once
// One row of a table view: a content view (with the built-in image, text and detail labels made on
// first use), an accessory mark, a background and a selected background.

#include <optional>
#include <string>

#include <QColor>

#include "ui/kit/Appearance.h"
#include "ui/kit/View.h"

class QHBoxLayout;
class QVBoxLayout;

namespace orvella::ui {

class Button;
class ImageView;
class Label;
class TableView;

enum class CellStyle { defaultStyle, value1, value2, subtitle };
// detailButton: a round "i" button whose tap goes to the table delegate's accessoryButtonTapped.
enum class CellAccessory { none, disclosureIndicator, checkmark, detailButton };

struct IndexPath {
    int section = 0;
    int row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

class TableCell : public View {
public:
    TableCell(CellStyle style, std::optional<std::string> reuseIdentifier, QWidget* parent = nullptr);
    ~TableCell() override;

    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    CellStyle style() const { return style_; }

    // Subviews go in here.
    View* contentView() const { return content_; }
    QVBoxLayout* contentLayout() const { return contentLayout_; }
    // The built-in parts, made on first use (the detail label only in the subtitle and value styles).
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();
    // The built-in parts when they were made, else nothing.
    Label* textLabelIfPresent() const { return textLabel_; }
    Label* detailTextLabelIfPresent() const { return detailLabel_; }

    void setAccessoryType(CellAccessory accessory);
    CellAccessory accessoryType() const { return accessory_; }
    // Edit mode: a delete button and the move-up and move-down buttons at the row's end (set by the table).
    void setEditingControls(bool deletable, bool movable);
    Button* deleteButton() const { return deleteButton_; }
    Button* moveUpButton() const { return moveUpButton_; }
    Button* moveDownButton() const { return moveDownButton_; }
    // The detail button (made with the detailButton accessory), else nothing.
    Button* accessoryButton() const { return accessoryButton_; }
    void setTintColor(const QColor& color);
    QColor tintColor() const { return tint_; }

    // Shown behind the content while the cell is selected (owned by the cell).
    void setSelectedBackgroundView(QWidget* view);
    QWidget* selectedBackgroundView() const { return selectedBackground_; }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);

    // Where the cell sits in its table (set by the table).
    std::optional<IndexPath> indexPath() const { return indexPath_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The row the arrows moved to, when it has no selected background view of its own, shows a veil of
    // its tint, so that it can be seen (a tapped row keeps its plain look).
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TableView;
    void makeBuiltins();
    CellStyle style_;
    std::optional<std::string> reuseIdentifier_;
    View* content_;
    QVBoxLayout* contentLayout_;
    Label* accessoryLabel_;
    Button* accessoryButton_ = nullptr;
    Button* deleteButton_ = nullptr;
    Button* moveUpButton_ = nullptr;
    Button* moveDownButton_ = nullptr;
    QWidget* builtins_ = nullptr;
    Label* textLabel_ = nullptr;
    Label* detailLabel_ = nullptr;
    ImageView* image_ = nullptr;
    QWidget* selectedBackground_ = nullptr;
    CellAccessory accessory_ = CellAccessory::none;
    QColor tint_ = systemTint();
    bool selected_ = false;
    std::optional<IndexPath> indexPath_;
    TableView* table_ = nullptr;
    std::optional<QPointF> pressedAt_;
    bool swiped_ = false;
};

} // namespace orvella::ui
