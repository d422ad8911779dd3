#include "ui/kit/TableView.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/kit/Label.h"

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

TableView::TableView(Style style, QWidget* parent)
    : View(parent), style_(style), scroll_(new QScrollArea(this)), body_(new QWidget()),
      bodyLayout_(new QVBoxLayout(body_)) {
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent so that the background view shows through.
    scroll_->setStyleSheet("QScrollArea { background: transparent; }");
    scroll_->viewport()->setAutoFillBackground(false);
    body_->setAutoFillBackground(false);
    bodyLayout_->setContentsMargins(0, style == Style::grouped ? 12 : 0, 0, 0);
    bodyLayout_->setSpacing(0);
    bodyLayout_->addStretch(1);
    scroll_->setWidget(body_);
    // setWidget turns the body's background filling on; the rows lie over the table's background.
    body_->setAutoFillBackground(false);
}

TableView::~TableView() = default;

void TableView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    scroll_->setGeometry(rect());
    if (backgroundView_) backgroundView_->setGeometry(rect());
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return int(rows_[std::size_t(section)].size());
}

TableCell* TableView::cellForRow(IndexPath ip) const {
    if (ip.row < 0 || ip.row >= numberOfRows(ip.section)) return nullptr;
    return rows_[std::size_t(ip.section)][std::size_t(ip.row)];
}

std::optional<std::string> TableView::headerTitle(int section) const {
    if (section < 0 || section >= int(headers_.size())) return std::nullopt;
    return headers_[std::size_t(section)];
}

void TableView::clearRows() {
    // Cells with an identifier wait for reuse; the others go.
    for (auto& section : rows_)
        for (TableCell* cell : section) {
            bodyLayout_->removeWidget(cell);
            cell->hide();
            cell->setSelected(false, false);
            cell->indexPath_.reset();
            if (cell->reuseIdentifier())
                reusable_.emplace(*cell->reuseIdentifier(), cell);
            else
                cell->deleteLater();
        }
    rows_.clear();
    headers_.clear();
    for (QWidget* w : decorations_) {
        bodyLayout_->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    decorations_.clear();
}

TableCell* TableView::dequeueReusableCell(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end()) return nullptr;
    TableCell* cell = it->second;
    reusable_.erase(it);
    return cell;
}

void TableView::reloadData() {
    clearRows();
    selected_.reset();
    if (dataSource_) {
        int sections = std::max(0, dataSource_->numberOfSections(*this));
        rows_.resize(std::size_t(sections));
        int position = 0;
        for (int s = 0; s < sections; ++s) {
            auto title = dataSource_->titleForHeader(*this, s);
            headers_.push_back(title);
            if (title) {
                auto* header = new Label(body_);
                header->setText(*title);
                header->setTextColor(headerColor_);
                header->setContentsMargins(16, 14, 16, 4);
                QFont f = header->font();
                f.setBold(true);
                header->setFont(f);
                bodyLayout_->insertWidget(position++, header);
                header->show();
                decorations_.push_back(header);
            }
            int n = std::max(0, dataSource_->numberOfRows(*this, s));
            for (int r = 0; r < n; ++r) {
                TableCell* cell = dataSource_->cellForRow(*this, {s, r});
                if (!cell) cell = new TableCell(CellStyle::defaultStyle, std::nullopt);
                cell->setParent(body_);
                cell->table_ = this;
                cell->indexPath_ = IndexPath{s, r};
                rows_[std::size_t(s)].push_back(cell);
                bodyLayout_->insertWidget(position++, cell);
                cell->show();
                if (separatorStyle_ == SeparatorStyle::singleLine && r + 1 < n) {
                    auto* line = new View(body_);
                    line->setFixedHeight(1);
                    line->setBackgroundColor(QColor(128, 128, 128, 90));
                    bodyLayout_->insertWidget(position++, line);
                    line->show();
                    decorations_.push_back(line);
                }
            }
        }
    }
    // Cells that were not reused go.
    for (auto& [id, cell] : reusable_)
        cell->deleteLater();
    reusable_.clear();
}

void TableView::selectRow(IndexPath ip, bool animated) {
    TableCell* cell = cellForRow(ip);
    if (!cell) return;
    if (selected_ && *selected_ != ip)
        if (TableCell* old = cellForRow(*selected_)) old->setSelected(false, animated);
    selected_ = ip;
    cell->setSelected(true, animated);
}

void TableView::deselectRow(IndexPath ip, bool animated) {
    if (TableCell* cell = cellForRow(ip)) cell->setSelected(false, animated);
    if (selected_ && *selected_ == ip) selected_.reset();
}

void TableView::userSelectedRow(IndexPath ip) {
    if (!cellForRow(ip)) return;
    std::optional<IndexPath> previous = selected_;
    selectRow(ip, false);
    if (previous && *previous != ip && delegate_) delegate_->didDeselectRow(*this, *previous);
    if (delegate_) delegate_->didSelectRow(*this, ip);
}

std::vector<ContextualAction> TableView::swipeActions(IndexPath ip) {
    if (!delegate_ || !cellForRow(ip)) return {};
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
