#pragma once
// The calendar a date picker opens: one month at a time, laid out on the calendar every date label is
// written in (the Julian calendar before 1582 October 15, the Gregorian from then on; October 1582 has
// the days 1-4 and 15-31), whichever way the month is reached: the arrows, the month menu, the year
// field or the arrow keys. Days are Julian day numbers, so a day clicked is the day written on it.
// Months run from 3000 BC January to AD 3000 January, the dates the sky is drawn for; a day outside
// them is shown but cannot be chosen.
//
// Keys move the marked day: the arrows a day or a week, Page Up and Page Down a month (as the date
// field's month step does), Home and End to the first and the last day of the month shown; Enter or Space
// chooses it.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QFrame>

class QSpinBox;
class QToolButton;

namespace orvella::ui {

class MonthCalendar : public QFrame {
public:
    explicit MonthCalendar(QWidget* parent = nullptr);

    // Shows a month (years numbered as astronomers do: 0 is 1 BC), held to the months of the span.
    void showMonth(int year, int month);
    int year() const { return year_; }
    int month() const { return month_; }

    // The day marked as chosen (a Julian day number); shows its month.
    void setSelectedDay(std::int64_t dayNumber);
    std::optional<std::int64_t> selectedDay() const { return selected_; }

    // Called with the day the user chose (a click, Enter or Space).
    std::function<void(std::int64_t dayNumber)> chosen;

    // The days of the month shown, in order, and where each is drawn in grid() (empty for a day the
    // month shown does not have).
    std::vector<int> days() const;
    QRect dayRect(int day) const;

    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    // Opens the menu of the months.
    QToolButton* monthButton() const { return monthButton_; }
    QSpinBox* yearField() const { return yearField_; }
    QWidget* grid() const { return grid_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    friend class DayGrid;
    struct Cell {
        int day;
        std::int64_t dayNumber;
        int row;
        int column;
    };
    void layOut();
    void updateHeader();
    void stepMonth(int delta);
    // The day `months` months from the day on the calendar the days are written in, held to the span.
    std::int64_t monthsFrom(std::int64_t dayNumber, int months) const;
    bool choosable(std::int64_t dayNumber) const;
    // The column of a day in a week that starts on the locale's first day.
    int columnOf(std::int64_t dayNumber) const;

    int year_ = 2001;
    int month_ = 1;
    std::optional<std::int64_t> selected_;
    std::vector<Cell> cells_;
    QToolButton* previous_;
    QToolButton* monthButton_;
    QSpinBox* yearField_;
    QToolButton* next_;
    QWidget* grid_;
};

} // namespace orvella::ui
