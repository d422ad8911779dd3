#include "ui/kit/TableView.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>

#include "ui/kit/Appearance.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/ViewController.h"

namespace orvella::ui {

ContextualAction::ContextualAction(Style style, std::string title, Handler handler)
    : style_(style), title_(std::move(title)), handler_(std::move(handler)) {}

void ContextualAction::perform(std::function<void(bool)> completion) {
    if (!completion) completion = [](bool) {};
    if (handler_)
        handler_(*this, std::move(completion));
    else
        completion(false);
}

// The scrolled content: positions the rows itself and draws the separators between them.
class TableBody : public QWidget {
public:
    explicit TableBody(TableView* table) : table_(table) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        table_->paintSeparators(p);
    }
    // The scroll area gives the body the viewport's width: the rows follow it.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        table_->layoutRows();
    }

private:
    TableView* table_;
};

namespace {
constexpr double kDefaultRowHeight = 44;
// Rows are made this far beyond the visible part, so that short scrolls find them ready.
constexpr double kMargin = 120;
} // namespace

TableView::TableView(Style style, QWidget* parent)
    : View(parent), style_(style), scroll_(new QScrollArea(this)), body_(new TableBody(this)) {
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent so that the background view shows through.
    scroll_->setStyleSheet("QScrollArea { background: transparent; }");
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(body_);
    // setWidget turns the body's background filling on; the rows lie over the table's background.
    body_->setAutoFillBackground(false);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutRows(); });
    // A finger drags the list on touch screens.
    QScroller::grabGesture(scroll_->viewport(), QScroller::TouchGesture);
    // With the keyboard focus the list moves its highlight with the arrows instead of scrolling.
    scroll_->installEventFilter(this);
    setFocusProxy(scroll_);
    scroll_->verticalScrollBar()->setSingleStep(kScrollLinePixels);
}

bool TableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        switch (key->key()) {
        case Qt::Key_Up:
            return moveHighlight(-1);
        case Qt::Key_Down:
            return moveHighlight(1);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return openHighlightedRow();
        default:
            return false;
        }
    }
    return View::eventFilter(watched, event);
}

bool TableView::moveHighlight(int step) {
    std::vector<IndexPath> rows;
    for (int s = 0; s < numberOfSections(); ++s)
        for (int r = 0; r < rowCounts_[std::size_t(s)]; ++r)
            rows.push_back({s, r});
    if (rows.empty() || step == 0) return false;
    std::ptrdiff_t next;
    if (!selected_) {
        next = step > 0 ? 0 : std::ptrdiff_t(rows.size()) - 1;
    } else {
        auto at = std::find(rows.begin(), rows.end(), *selected_);
        if (at == rows.end()) return false;
        next = std::clamp(std::ptrdiff_t(at - rows.begin()) + step, std::ptrdiff_t(0),
                          std::ptrdiff_t(rows.size()) - 1);
        if (rows[std::size_t(next)] == *selected_) return false;
    }
    const IndexPath target = rows[std::size_t(next)];
    scrollRowToVisible(target);
    selectRow(target, false);
    highlightFromKeys_ = true;
    return true;
}

bool TableView::openHighlightedRow() {
    if (!selected_ || !isValid(*selected_)) return false;
    userSelectedRow(*selected_);
    return true;
}

double TableView::rowTop(IndexPath ip) const {
    // Slots are in row order: find this row's by its position in the flattened list.
    std::size_t index = 0;
    for (int s = 0; s < ip.section; ++s)
        index += std::size_t(rowCounts_[std::size_t(s)]);
    index += std::size_t(ip.row);
    return slots_[index].top;
}

void TableView::scrollRowToVisible(IndexPath ip) {
    if (!isValid(ip)) return;
    if (offsetsDirty_) recomputeOffsets();
    const double rowY = rowTop(ip);
    const int top = int(std::floor(rowY));
    const int bottom = int(std::ceil(rowY + rowHeight(ip)));
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int visible = scroll_->viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + visible)
        bar->setValue(bottom - visible);
    layoutRows();
}

TableView::~TableView() {
    // Cells waiting for reuse are not children of the body any more.
    for (auto& [id, cell] : reusable_)
        delete cell;
}

void TableView::setSizedToContent(bool on) {
    sizedToContent_ = on;
    setSizePolicy(sizePolicy().horizontalPolicy(), on ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    updateGeometry();
}

QSize TableView::sizeHint() const {
    if (!sizedToContent_) return View::sizeHint();
    return QSize(View::sizeHint().width(), int(std::ceil(contentHeight_)));
}

QSize TableView::minimumSizeHint() const {
    if (!sizedToContent_) return View::minimumSizeHint();
    return QSize(View::minimumSizeHint().width(), int(std::ceil(contentHeight_)));
}

void TableView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    scroll_->setGeometry(rect());
    if (backgroundView_) backgroundView_->setGeometry(rect());
    layoutRows();
}

bool TableView::isValid(IndexPath ip) const {
    return ip.section >= 0 && ip.section < numberOfSections() && ip.row >= 0 &&
           ip.row < rowCounts_[std::size_t(ip.section)];
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return rowCounts_[std::size_t(section)];
}

TableCell* TableView::cellForRow(IndexPath ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<TableCell*> TableView::visibleCells() const {
    std::vector<TableCell*> out;
    for (auto& [ip, cell] : visible_)
        out.push_back(cell);
    return out;
}

std::optional<std::string> TableView::headerTitle(int section) const {
    if (section < 0 || section >= int(headers_.size())) return std::nullopt;
    return headers_[std::size_t(section)];
}

TableCell* TableView::dequeueReusableCell(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end()) return nullptr;
    TableCell* cell = it->second;
    reusable_.erase(it);
    return cell;
}

void TableView::recycle(TableCell* cell) {
    cell->hide();
    cell->setSelected(false, false);
    cell->indexPath_.reset();
    if (cell->reuseIdentifier()) {
        cell->setParent(nullptr);
        reusable_.emplace(*cell->reuseIdentifier(), cell);
    } else {
        cell->deleteLater();
    }
}

void TableView::setEditing(bool editing) {
    editing_ = editing;
    reloadData();
}

void TableView::userDeletedRow(IndexPath indexPath) {
    if (!dataSource_ || !isValid(indexPath)) return;
    dataSource_->commitDelete(*this, indexPath);
    reloadData();
}

void TableView::userMovedRow(IndexPath from, IndexPath to) {
    if (!dataSource_ || !isValid(from) || !isValid(to) || from == to) return;
    dataSource_->moveRow(*this, from, to);
    reloadData();
}

void TableView::reloadData() {
    hideSwipeActions();
    for (auto& [ip, cell] : visible_)
        recycle(cell);
    visible_.clear();
    for (QWidget* h : headerViews_)
        if (h) h->deleteLater();
    headerViews_.clear();
    rowCounts_.clear();
    headers_.clear();
    heights_.clear();
    selected_.reset();
    estimate_ = -1;
    if (dataSource_) {
        int sections = std::max(0, dataSource_->numberOfSections(*this));
        for (int s = 0; s < sections; ++s) {
            int rows = std::max(0, dataSource_->numberOfRows(*this, s));
            rowCounts_.push_back(rows);
            heights_.emplace_back(std::size_t(rows), -1.0);
            auto title = dataSource_->titleForHeader(*this, s);
            headers_.push_back(title);
            Label* header = nullptr;
            if (title) {
                header = new Label(body_);
                header->setText(*title);
                header->setTextColor(headerColor_);
                header->setContentsMargins(16, 14, 16, 4);
                QFont f = header->font();
                f.setBold(true);
                header->setFont(f);
                header->show();
            }
            headerViews_.push_back(header);
        }
    }
    offsetsDirty_ = true;
    layoutRows();
    // Cells that were not taken again go.
    for (auto& [id, cell] : reusable_)
        cell->deleteLater();
    reusable_.clear();
}

double TableView::rowHeight(IndexPath ip) const {
    double h = heights_[std::size_t(ip.section)][std::size_t(ip.row)];
    if (h >= 0) return h;
    return estimate_ > 0 ? estimate_ : kDefaultRowHeight;
}

void TableView::recomputeOffsets() {
    slots_.clear();
    sectionTops_.clear();
    double y = style_ == Style::grouped ? 12 : 0;
    for (int s = 0; s < numberOfSections(); ++s) {
        sectionTops_.push_back(y);
        if (QWidget* h = headerViews_[std::size_t(s)]) y += h->sizeHint().height();
        for (int r = 0; r < rowCounts_[std::size_t(s)]; ++r) {
            slots_.push_back({{s, r}, y});
            y += rowHeight({s, r});
        }
    }
    // Measured and reloaded rows change the height a table sized to its content asks for.
    if (sizedToContent_ && std::ceil(y) != std::ceil(contentHeight_)) {
        contentHeight_ = y;
        updateGeometry();
    }
    contentHeight_ = y;
    offsetsDirty_ = false;
}

void TableView::layoutRows() {
    if (laying_) return;
    laying_ = true;
    double width = std::max(1, body_->width());
    // Measuring a cell can change the positions of those below it: settle in a few passes.
    for (int pass = 0; pass < 4; ++pass) {
        if (offsetsDirty_) recomputeOffsets();
        body_->setFixedHeight(int(std::ceil(contentHeight_)));
        double top = scroll_->verticalScrollBar()->value() - kMargin;
        double bottom = scroll_->verticalScrollBar()->value() + height() + kMargin;
        // The first row that reaches into the range.
        auto first = std::upper_bound(slots_.begin(), slots_.end(), top,
                                      [](double y, const Slot& slot) { return y < slot.top; });
        if (first != slots_.begin()) --first;
        std::map<IndexPath, TableCell*> wanted;
        for (auto it = first; it != slots_.end() && it->top < bottom; ++it) {
            if (it->top + rowHeight(it->indexPath) < top) continue;
            wanted[it->indexPath] = nullptr;
        }
        // Give back the rows that left the range first, so that the new ones can reuse them.
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (!wanted.count(it->first)) {
                recycle(it->second);
                it = visible_.erase(it);
            } else {
                ++it;
            }
        }
        bool changed = false;
        for (auto& [ip, slotCell] : wanted) {
            if (visible_.count(ip) || !dataSource_) continue;
            TableCell* cell = dataSource_->cellForRow(*this, ip);
            if (!cell) cell = new TableCell(CellStyle::defaultStyle, std::nullopt);
            cell->setParent(body_);
            cell->table_ = this;
            cell->indexPath_ = ip;
            cell->setEditingControls(editing_ && dataSource_->canEditRow(*this, ip),
                                     editing_ && dataSource_->canMoveRow(*this, ip));
            cell->setSelected(selected_ && *selected_ == ip, false);
            visible_[ip] = cell;
            double h = std::max(double(cell->minimumHeight()), double(cell->sizeHint().height()));
            if (estimate_ < 0) {
                estimate_ = h;
                changed = true;
            }
            double& stored = heights_[std::size_t(ip.section)][std::size_t(ip.row)];
            if (stored != h) {
                stored = h;
                changed = true;
            }
        }
        if (changed) offsetsDirty_ = true;
        if (!changed) break;
    }
    if (offsetsDirty_) recomputeOffsets();
    body_->setFixedHeight(int(std::ceil(contentHeight_)));
    for (int s = 0; s < numberOfSections(); ++s)
        if (QWidget* h = headerViews_[std::size_t(s)])
            h->setGeometry(0, int(sectionTops_[std::size_t(s)]), int(width), h->sizeHint().height());
    for (auto& [ip, cell] : visible_) {
        cell->setGeometry(0, int(std::lround(rowTop(ip))), int(width), int(std::lround(rowHeight(ip))));
        cell->show();
    }
    placeSwipeStrip();
    body_->update();
    laying_ = false;
}

void TableView::paintSeparators(QPainter& painter) {
    if (separatorStyle_ != SeparatorStyle::singleLine) return;
    painter.setPen(shownColor(QColor(128, 128, 128, 90)));
    for (auto& [ip, cell] : visible_) {
        if (ip.row + 1 >= numberOfRows(ip.section)) continue;
        int y = cell->geometry().bottom();
        painter.drawLine(16, y, body_->width(), y);
    }
}

void TableView::scrollToRow(IndexPath ip) {
    if (!isValid(ip)) return;
    if (offsetsDirty_) recomputeOffsets();
    body_->setFixedHeight(int(std::ceil(contentHeight_)));
    // The scroll bar's range follows the body's height once the scroll area has laid it out.
    scroll_->verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentHeight_)) - height()));
    scroll_->verticalScrollBar()->setValue(int(rowTop(ip)));
    layoutRows();
}

void TableView::selectRow(IndexPath ip, bool animated) {
    if (!isValid(ip)) return;
    highlightFromKeys_ = false;
    if (selected_ && *selected_ != ip)
        if (TableCell* old = cellForRow(*selected_)) old->setSelected(false, animated);
    selected_ = ip;
    if (TableCell* cell = cellForRow(ip)) cell->setSelected(true, animated);
}

void TableView::deselectRow(IndexPath ip, bool animated) {
    if (TableCell* cell = cellForRow(ip)) cell->setSelected(false, animated);
    if (selected_ && *selected_ == ip) selected_.reset();
}

void TableView::userSelectedRow(IndexPath ip) {
    if (!isValid(ip)) return;
    // A tap while actions are shown only puts them away.
    if (swipeStrip_) {
        hideSwipeActions();
        return;
    }
    std::optional<IndexPath> previous = selected_;
    selectRow(ip, false);
    if (previous && *previous != ip && delegate_) delegate_->didDeselectRow(*this, *previous);
    if (delegate_) delegate_->didSelectRow(*this, ip);
}

std::vector<ContextualAction> TableView::swipeActions(IndexPath ip) {
    if (!delegate_ || !isValid(ip)) return {};
    return delegate_->trailingSwipeActions(*this, ip);
}

void TableView::showSwipeActions(IndexPath ip, QPoint globalPosition) {
    auto actions = std::make_shared<std::vector<ContextualAction>>(swipeActions(ip));
    if (actions->empty()) return;
    QMenu menu(this);
    for (std::size_t i = 0; i < actions->size(); ++i) {
        QAction* a = menu.addAction(QString::fromStdString((*actions)[i].title()));
        if ((*actions)[i].style() == ContextualAction::Style::destructive) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        QObject::connect(a, &QAction::triggered, this, [actions, i] { (*actions)[i].perform({}); });
    }
    menu.exec(globalPosition);
}

void TableView::revealSwipeActions(IndexPath ip) {
    hideSwipeActions();
    auto actions = std::make_shared<std::vector<ContextualAction>>(swipeActions(ip));
    if (actions->empty()) return;
    swipeActions_ = actions;
    swipedRow_ = ip;
    swipeStrip_ = new View(body_);
    auto* row = new QHBoxLayout(swipeStrip_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < actions->size(); ++i) {
        const ContextualAction& a = (*actions)[i];
        auto* b = new Button(swipeStrip_);
        b->setTitle(a.title());
        b->setTitleColor(Qt::white);
        const bool systemRed = !a.backgroundColor && a.style() == ContextualAction::Style::destructive;
        QColor fill = a.backgroundColor.value_or(systemRed ? QColor(255, 59, 48) : QColor(142, 142, 147));
        b->setBackgroundColor(fill);
        // Night vision shows the system red and white alike as the brightest red: there the title is the
        // palette's darkest on the red strip.
        if (systemRed) b->setNightVisionTitleColor(&AppStyle::neutralDarkest);
        b->setMinimumWidth(74);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        b->addAction(ControlEvent::touchUpInside, [this, actions, i] {
            hideSwipeActions();
            (*actions)[i].perform({});
        });
        row->addWidget(b);
    }
    placeSwipeStrip();
}

void TableView::hideSwipeActions() {
    if (swipeStrip_) {
        swipeStrip_->hide();
        swipeStrip_->deleteLater();
    }
    swipeStrip_ = nullptr;
    swipedRow_.reset();
}

std::vector<Button*> TableView::swipeActionButtons() const {
    std::vector<Button*> out;
    if (!swipeStrip_) return out;
    for (QObject* child : swipeStrip_->children())
        if (auto* b = dynamic_cast<Button*>(child)) out.push_back(b);
    return out;
}

void TableView::placeSwipeStrip() {
    if (!swipeStrip_ || !swipedRow_) return;
    TableCell* cell = cellForRow(*swipedRow_);
    if (!cell) {
        swipeStrip_->hide();
        return;
    }
    QRect r = cell->geometry();
    int w = swipeStrip_->sizeHint().width();
    swipeStrip_->setGeometry(r.right() + 1 - w, r.top(), w, r.height());
    swipeStrip_->raise();
    swipeStrip_->show();
}

void TableView::setBackgroundView(QWidget* view) {
    delete backgroundView_;
    backgroundView_ = view;
    if (!view) return;
    view->setParent(this);
    view->setGeometry(rect());
    view->lower();
    view->show();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
}

void TableView::setIndicatorStyle(IndicatorStyle style) {
    indicatorStyle_ = style;
    QString color = style == IndicatorStyle::white   ? "rgba(255,255,255,140)"
                    : style == IndicatorStyle::black ? "rgba(0,0,0,140)"
                                                     : "rgba(128,128,128,140)";
    scroll_->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical { background: transparent; width: 6px; }"
        "QScrollBar::handle:vertical { background: " +
        color +
        "; border-radius: 3px; min-height: 20px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }");
}

} // namespace orvella::ui
