#include "ui/kit/MonthCalendar.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/Calendar.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "ui/kit/DateText.h"

namespace orvella::ui {

namespace {

// The months of the span, counted from the year 0.
constexpr int kFirstMonth = -2999 * 12; // 3000 BC January
constexpr int kLastMonth = 3000 * 12;   // AD 3000 January

// The first and last days of the span, as Julian day numbers.
std::int64_t firstDrawnDay() {
    return std::int64_t(std::floor(kEarliestJulianDate + 0.5));
}
std::int64_t lastDrawnDay() {
    return std::int64_t(std::floor(kLatestJulianDate + 0.5));
}

// The year field: years of the era, with the era before AD 1.
class YearField : public QSpinBox {
public:
    explicit YearField(QWidget* parent) : QSpinBox(parent) {
        setRange(kFirstMonth / 12, kLastMonth / 12);
        setKeyboardTracking(false);
        setAccelerated(true);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setAlignment(Qt::AlignCenter);
    }

protected:
    QString textFromValue(int value) const override { return writtenYear(value, locale()); }
    int valueFromText(const QString& text) const override {
        return readTypedYear(text, locale()).value_or(value());
    }
    QValidator::State validate(QString& text, int&) const override {
        const auto year = readTypedYear(text, locale());
        if (year && *year >= minimum() && *year <= maximum()) return QValidator::Acceptable;
        return QValidator::Intermediate;
    }
    void fixup(QString& text) const override { text = textFromValue(value()); }
};

} // namespace

// The days of the month shown: weekday names above, a week to a row.
class DayGrid : public QWidget {
public:
    explicit DayGrid(MonthCalendar* owner) : QWidget(owner), owner_(owner) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

    QSize cell() const {
        const QFontMetrics fm = fontMetrics();
        int width = fm.horizontalAdvance("00");
        for (int d = 1; d <= 7; ++d)
            width = std::max(width, fm.horizontalAdvance(locale().dayName(d, QLocale::ShortFormat)));
        return {width + 14, fm.height() + 10};
    }
    QRect rectOf(int row, int column) const {
        const QSize c = cell();
        return {column * c.width(), (row + 1) * c.height(), c.width(), c.height()};
    }
    QSize sizeHint() const override {
        const QSize c = cell();
        return {7 * c.width(), 7 * c.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& p = palette();
        painter.fillRect(rect(), p.color(QPalette::Base));
        const QSize c = cell();
        const int first = locale().firstDayOfWeek();
        // The weekday names and the days that can be chosen are read alike: in the text's colour (not the
        // dimmed one of the days outside the span).
        const QColor text = p.color(QPalette::Active, QPalette::Text);
        painter.setPen(text);
        for (int column = 0; column < 7; ++column) {
            const int weekday = (first - 1 + column) % 7 + 1;
            painter.drawText(QRect(column * c.width(), 0, c.width(), c.height()), Qt::AlignCenter,
                             locale().dayName(weekday, QLocale::ShortFormat));
        }
        for (const MonthCalendar::Cell& day : owner_->cells_) {
            const QRect r = rectOf(day.row, day.column);
            const bool selected = owner_->selected_ == day.dayNumber;
            const bool open = owner_->choosable(day.dayNumber);
            if (selected)
                painter.fillRect(r.adjusted(1, 1, -1, -1), p.color(QPalette::Highlight));
            else if (open && day.dayNumber == hovered_)
                painter.fillRect(r.adjusted(1, 1, -1, -1), p.color(QPalette::AlternateBase));
            painter.setPen(selected ? p.color(QPalette::HighlightedText)
                           : open   ? text
                                    : p.color(QPalette::Disabled, QPalette::Text));
            painter.drawText(r, Qt::AlignCenter, locale().toString(day.day));
        }
        if (hasFocus() && owner_->selected_) {
            for (const MonthCalendar::Cell& day : owner_->cells_)
                if (day.dayNumber == *owner_->selected_) {
                    painter.setPen(text);
                    painter.drawRect(rectOf(day.row, day.column).adjusted(1, 1, -2, -2));
                }
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = dayAt(event->position().toPoint());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const auto day = dayAt(event->position().toPoint());
        const bool same = day && day == pressed_;
        pressed_.reset();
        if (!same || !owner_->choosable(*day)) return;
        owner_->selected_ = *day;
        update();
        if (owner_->chosen) owner_->chosen(*day);
    }
    void mouseMoveEvent(QMouseEvent* event) override { hover(dayAt(event->position().toPoint())); }
    void leaveEvent(QEvent*) override { hover(std::nullopt); }

    void keyPressEvent(QKeyEvent* event) override {
        int step = 0;
        switch (event->key()) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
            step = -7;
            break;
        case Qt::Key_Down:
            step = 7;
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            owner_->setSelectedDay(owner_->monthsFrom(markedDay(), event->key() == Qt::Key_PageUp ? -1 : 1));
            return;
        case Qt::Key_Home:
        case Qt::Key_End:
            // The first or the last day of the month shown (within the span).
            if (!owner_->cells_.empty())
                owner_->setSelectedDay(std::clamp(event->key() == Qt::Key_Home
                                                      ? owner_->cells_.front().dayNumber
                                                      : owner_->cells_.back().dayNumber,
                                                  firstDrawnDay(), lastDrawnDay()));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (owner_->selected_ && owner_->choosable(*owner_->selected_) && owner_->chosen)
                owner_->chosen(*owner_->selected_);
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
        // The day numbers run on across the reform, so the day before October 15, 1582 is October 4.
        const std::int64_t to = std::clamp(markedDay() + step, firstDrawnDay(), lastDrawnDay());
        owner_->setSelectedDay(to);
    }

private:
    // The day the keys move from: the one marked, else the first of the month shown.
    std::int64_t markedDay() const {
        if (owner_->selected_) return *owner_->selected_;
        return owner_->cells_.empty() ? 0 : owner_->cells_[0].dayNumber;
    }
    std::optional<std::int64_t> dayAt(QPoint at) const {
        for (const MonthCalendar::Cell& day : owner_->cells_)
            if (rectOf(day.row, day.column).contains(at)) return day.dayNumber;
        return std::nullopt;
    }
    void hover(std::optional<std::int64_t> day) {
        const std::int64_t now = day.value_or(-1);
        if (now == hovered_) return;
        hovered_ = now;
        update();
    }

    MonthCalendar* owner_;
    std::optional<std::int64_t> pressed_;
    std::int64_t hovered_ = -1;
};

MonthCalendar::MonthCalendar(QWidget* parent)
    : QFrame(parent), previous_(new QToolButton(this)), monthButton_(new QToolButton(this)),
      yearField_(new YearField(this)), next_(new QToolButton(this)), grid_(new DayGrid(this)) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* header = new QHBoxLayout();
    header->setSpacing(2);
    previous_->setArrowType(Qt::LeftArrow);
    next_->setArrowType(Qt::RightArrow);
    for (QToolButton* button : {previous_, next_}) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    previous_->setToolTip(QString::fromStdString(localizedString("Previous Month")));
    next_->setToolTip(QString::fromStdString(localizedString("Next Month")));
    for (QToolButton* button : {previous_, next_})
        button->setAccessibleName(button->toolTip());
    connect(previous_, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { stepMonth(1); });

    monthButton_->setAutoRaise(true);
    monthButton_->setFocusPolicy(Qt::NoFocus);
    monthButton_->setPopupMode(QToolButton::InstantPopup);
    auto* months = new QMenu(monthButton_);
    for (int m = 1; m <= 12; ++m) {
        QAction* action = months->addAction(QString());
        connect(action, &QAction::triggered, this, [this, m] { showMonth(year_, m); });
    }
    monthButton_->setMenu(months);

    connect(yearField_, &QSpinBox::valueChanged, this, [this](int year) {
        if (year != year_) showMonth(year, month_);
    });

    header->addWidget(previous_);
    header->addStretch(1);
    header->addWidget(monthButton_);
    header->addWidget(yearField_);
    header->addStretch(1);
    header->addWidget(next_);
    column->addLayout(header);
    column->addWidget(grid_);
    setFocusProxy(grid_);
    layOut();
}

void MonthCalendar::showMonth(int year, int month) {
    const int index = std::clamp(year * 12 + (month - 1), kFirstMonth, kLastMonth);
    year_ = index >= 0 ? index / 12 : -((-index + 11) / 12);
    month_ = index - year_ * 12 + 1;
    layOut();
}

void MonthCalendar::setSelectedDay(std::int64_t dayNumber) {
    selected_ = dayNumber;
    if (const auto day = dayOfJulianDayNumber(dayNumber))
        showMonth(day->year, day->month);
    else
        grid_->update();
}

std::int64_t MonthCalendar::monthsFrom(std::int64_t dayNumber, int months) const {
    // The date field's month step, on the same calendar: the day of the same number in the month that
    // many months on, or that month's last day when the month is shorter (a day the reform left out,
    // 1582 October 5-14, is counted on from October 4 as the Julian calendar would). Noon keeps the step
    // clear of the day's ends.
    const auto day = dayOfJulianDayNumber(dayNumber);
    const auto noon =
        day ? dateFromCivilTime(CivilTime{day->year, day->month, day->day, 12}, "UTC") : std::nullopt;
    const auto stepped = noon ? dateByAddingUnit(CalendarUnit::month, months, *noon, "UTC") : std::nullopt;
    const auto shown = stepped ? civilTime(*stepped, "UTC") : std::nullopt;
    const auto number = shown ? julianDayNumber(shown->year, shown->month, shown->day) : std::nullopt;
    if (!number) return dayNumber;
    return std::clamp(*number, firstDrawnDay(), lastDrawnDay());
}

void MonthCalendar::stepMonth(int delta) {
    showMonth(year_, month_ + delta);
}

bool MonthCalendar::choosable(std::int64_t dayNumber) const {
    return dayNumber >= firstDrawnDay() && dayNumber <= lastDrawnDay();
}

int MonthCalendar::columnOf(std::int64_t dayNumber) const {
    // QDate counts days as Julian day numbers whatever calendar writes them, and so do its weekdays.
    const int weekday = QDate::fromJulianDay(dayNumber).dayOfWeek();
    return (weekday - int(locale().firstDayOfWeek()) + 7) % 7;
}

void MonthCalendar::layOut() {
    cells_.clear();
    std::optional<std::int64_t> first;
    int firstColumn = 0;
    for (int day = 1; day <= 31; ++day) {
        const auto number = julianDayNumber(year_, month_, day);
        if (!number) continue;
        if (!first) {
            first = number;
            firstColumn = columnOf(*number);
        }
        // Consecutive day numbers, so the week runs on across the days the reform left out.
        const int index = firstColumn + int(*number - *first);
        cells_.push_back({day, *number, index / 7, index % 7});
    }
    updateHeader();
    grid_->update();
}

void MonthCalendar::updateHeader() {
    const QLocale loc = locale();
    monthButton_->setText(loc.standaloneMonthName(month_, QLocale::LongFormat));
    const auto actions = monthButton_->menu()->actions();
    for (int m = 1; m <= 12 && m <= int(actions.size()); ++m)
        actions[m - 1]->setText(loc.standaloneMonthName(m, QLocale::LongFormat));
    {
        const QSignalBlocker quiet(yearField_);
        yearField_->setValue(year_);
    }
    // Wide enough for the longest year the field writes ("3000 BC").
    const QFontMetrics fm = yearField_->fontMetrics();
    yearField_->setMinimumWidth(fm.horizontalAdvance(writtenYear(-2999, loc)) + 16);
    const int index = year_ * 12 + month_ - 1;
    previous_->setEnabled(index > kFirstMonth);
    next_->setEnabled(index < kLastMonth);
}

std::vector<int> MonthCalendar::days() const {
    std::vector<int> out;
    for (const Cell& cell : cells_)
        out.push_back(cell.day);
    return out;
}

QRect MonthCalendar::dayRect(int day) const {
    for (const Cell& cell : cells_)
        if (cell.day == day) return static_cast<DayGrid*>(grid_)->rectOf(cell.row, cell.column);
    return {};
}

void MonthCalendar::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        layOut();
        grid_->updateGeometry();
    }
}

} // namespace orvella::ui
