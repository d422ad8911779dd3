#pragma once
// A scrolling list of rows in sections, filled by a data source; a delegate hears selections and offers
// the swipe actions of a row (reached on the desktop through the row's context menu).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QPoint>

#include "ui/kit/TableCell.h"
#include "ui/kit/View.h"

class QScrollArea;
class QVBoxLayout;

namespace orvella::ui {

class TableView;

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
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
    virtual std::vector<ContextualAction> trailingSwipeActions(TableView&, IndexPath) { return {}; }
};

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

    // Asks the data source again for every section and row; clears the selection.
    void reloadData();
    // A cell of this identifier that the last reload gave back, else nothing.
    TableCell* dequeueReusableCell(const std::string& identifier);

    int numberOfSections() const { return int(rows_.size()); }
    int numberOfRows(int section) const;
    // The cell shown for the row, else nothing.
    TableCell* cellForRow(IndexPath indexPath) const;
    std::optional<std::string> headerTitle(int section) const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRow(IndexPath indexPath, bool animated);
    void deselectRow(IndexPath indexPath, bool animated);
    // What a user's tap on the row does: selects it and tells the delegate.
    void userSelectedRow(IndexPath indexPath);

    // The delegate's swipe actions of the row; performing one runs its handler.
    std::vector<ContextualAction> swipeActions(IndexPath indexPath);
    void showSwipeActions(IndexPath indexPath, QPoint globalPosition);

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

private:
    void clearRows();
    Style style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    QScrollArea* scroll_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QWidget* backgroundView_ = nullptr;
    std::vector<std::vector<TableCell*>> rows_;
    std::vector<std::optional<std::string>> headers_;
    std::vector<QWidget*> decorations_; // headers and separators of the last reload
    std::multimap<std::string, TableCell*> reusable_;
    std::optional<IndexPath> selected_;
    SeparatorStyle separatorStyle_ = SeparatorStyle::singleLine;
    IndicatorStyle indicatorStyle_ = IndicatorStyle::defaultStyle;
    QColor headerColor_{160, 160, 160};
};

} // namespace orvella::ui
