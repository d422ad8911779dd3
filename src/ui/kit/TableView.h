#pragma once
// A scrolling list of rows in sections, filled by a data source; a delegate hears selections and offers
// the swipe actions of a row (reached on the desktop through the row's context menu).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QPoint>

#include "ui/kit/TableCell.h"
#include "ui/kit/View.h"

class QScrollArea;
class QPainter;

namespace orvella::ui {

class TableView;
class Button;

class ContextualAction {
public:
    enum class Style { normal, destructive };
    // The handler reports through the completion whether it performed the action.
    using Handler = std::function<void(ContextualAction& action, std::function<void(bool)> completion)>;

    ContextualAction(Style style, std::string title, Handler handler);
    Style style() const { return style_; }
    const std::string& title() const { return title_; }
    std::optional<QColor> backgroundColor;
    void perform(std::function<void(bool)> completion);

private:
    Style style_;
    std::string title_;
    Handler handler_;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView& table, int section) = 0;
    // A new cell (the table takes it) or one from dequeueReusableCell.
    virtual TableCell* cellForRow(TableView& table, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeader(TableView&, int) { return std::nullopt; }
    // Edit mode: rows that can be deleted show a delete button, rows that can move show move buttons.
    virtual bool canEditRow(TableView&, IndexPath) { return false; }
    virtual bool canMoveRow(TableView&, IndexPath) { return false; }
    // The row's delete button was chosen: remove the row's item (the table reloads afterwards).
    virtual void commitDelete(TableView&, IndexPath) {}
    // A move button was chosen: move the item (the table reloads afterwards).
    virtual void moveRow(TableView&, IndexPath, IndexPath) {}
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
    // The row's detail button (CellAccessory::detailButton) was tapped.
    virtual void accessoryButtonTapped(TableView&, IndexPath) {}
    virtual std::vector<ContextualAction> trailingSwipeActions(TableView&, IndexPath) { return {}; }
};

// Rows are made only while they are on screen (plus a margin) and given back for reuse when they scroll
// away, so long lists stay cheap. A row's height is what its cell asks for; rows not yet made are
// estimated from the first cell of the table.
class TableView : public View {
public:
    enum class Style { plain, grouped };
    enum class SeparatorStyle { none, singleLine };
    enum class IndicatorStyle { defaultStyle, black, white };

    explicit TableView(Style style = Style::plain, QWidget* parent = nullptr);
    ~TableView() override;

    // Neither is owned; both must outlive the table or be cleared first.
    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    TableViewDelegate* delegate() const { return delegate_; }

    // Asks the data source again for the sections, rows and the cells on screen; clears the selection.
    void reloadData();
    // A cell of this identifier that went off screen or out with the last reload, else nothing.
    TableCell* dequeueReusableCell(const std::string& identifier);

    int numberOfSections() const { return int(rowCounts_.size()); }
    int numberOfRows(int section) const;
    // The cell of the row while it is on screen, else nothing.
    TableCell* cellForRow(IndexPath indexPath) const;
    // The cells on screen, in row order.
    std::vector<TableCell*> visibleCells() const;
    std::optional<std::string> headerTitle(int section) const;

    // Scrolls so that the row's top is at the top of the table (as far as the list allows).
    void scrollToRow(IndexPath indexPath);

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // The selected row is the highlight the arrows moved (shown even on plain cells).
    bool highlightFromKeys() const { return highlightFromKeys_; }
    void selectRow(IndexPath indexPath, bool animated);
    void deselectRow(IndexPath indexPath, bool animated);
    // What a user's tap on the row does: selects it and tells the delegate.
    void userSelectedRow(IndexPath indexPath);

    // The keyboard: Up and Down (step -1 and +1) move the highlight, the selected row, to the row above or
    // below and scroll it into view, without telling the delegate; Enter opens the highlighted row as a
    // tap would. Each returns false when it did nothing (no rows, the end of the list, no highlight).
    bool moveHighlight(int step);
    bool openHighlightedRow();
    // Scrolls as little as it takes to show the whole row.
    void scrollRowToVisible(IndexPath indexPath);

    // The delegate's swipe actions of the row; performing one runs its handler.
    std::vector<ContextualAction> swipeActions(IndexPath indexPath);
    // A right click: the actions in a menu at the point.
    void showSwipeActions(IndexPath indexPath, QPoint globalPosition);
    // A swipe to the left: the actions as buttons over the row's right end, until one is chosen, the row
    // is tapped or the table reloads.
    void revealSwipeActions(IndexPath indexPath);
    void hideSwipeActions();
    // The buttons shown by revealSwipeActions, in action order (empty when none are shown).
    std::vector<Button*> swipeActionButtons() const;

    // Edit mode (see TableViewDataSource); changing it reloads the table.
    void setEditing(bool editing);
    bool isEditing() const { return editing_; }
    // What a row's edit buttons do: tell the data source, then reload.
    void userDeletedRow(IndexPath indexPath);
    void userMovedRow(IndexPath from, IndexPath to);

    // A short table that never scrolls: it asks the layout that holds it for the height of all its rows
    // (and no more), following the rows as they are measured and reloaded.
    void setSizedToContent(bool on);
    bool isSizedToContent() const { return sizedToContent_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Drawn behind the rows (owned by the table).
    void setBackgroundView(QWidget* view);
    QWidget* backgroundView() const { return backgroundView_; }
    void setSeparatorStyle(SeparatorStyle style);
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setIndicatorStyle(IndicatorStyle style);
    IndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setHeaderTextColor(const QColor& color) { headerColor_ = color; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TableBody;
    struct Slot {
        IndexPath indexPath;
        double top;
    };
    bool isValid(IndexPath indexPath) const;
    double rowHeight(IndexPath indexPath) const;
    void recomputeOffsets();
    // The row's top in the body, from the slots (which recomputeOffsets has brought up to date).
    double rowTop(IndexPath indexPath) const;
    // Makes the rows on screen, gives back the others and places everything.
    void layoutRows();
    void recycle(TableCell* cell);
    void paintSeparators(QPainter& painter);
    void placeSwipeStrip();

    Style style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    QScrollArea* scroll_;
    QWidget* body_;
    QWidget* backgroundView_ = nullptr;
    std::vector<int> rowCounts_;
    std::vector<std::optional<std::string>> headers_;
    std::vector<QWidget*> headerViews_;
    std::vector<double> sectionTops_;
    std::vector<std::vector<double>> heights_; // measured heights; negative: not measured yet
    std::vector<Slot> slots_;                  // every row with its top, in order
    double estimate_ = -1;
    double contentHeight_ = 0;
    bool sizedToContent_ = false;
    bool offsetsDirty_ = true;
    bool laying_ = false;
    std::map<IndexPath, TableCell*> visible_;
    std::multimap<std::string, TableCell*> reusable_;
    std::optional<IndexPath> selected_;
    bool highlightFromKeys_ = false;
    View* swipeStrip_ = nullptr;
    std::optional<IndexPath> swipedRow_;
    std::shared_ptr<std::vector<ContextualAction>> swipeActions_;
    SeparatorStyle separatorStyle_ = SeparatorStyle::singleLine;
    bool editing_ = false;
    IndicatorStyle indicatorStyle_ = IndicatorStyle::defaultStyle;
    QColor headerColor_{160, 160, 160};
};

} // namespace orvella::ui
