#pragma once
// The text field of a date picker: shows a moment in the locale's short date and/or time and takes
// what the user types as typed (see DateText.h). Typing is taken on Enter or when the field loses the
// focus; text that names no date or time goes back to the moment shown before. Up and Down step the
// part under the cursor (day, month, year, hour, minute, AM/PM) by one. While the user is typing (or
// has selected text to type over), a moment set in code is kept but does not replace the text; typed
// parts replace only their own part of it (a typed date keeps the time of day, a typed time the date).

#include <functional>
#include <optional>
#include <string>

#include <QDateTime>
#include <QLineEdit>
#include <QTimeZone>

namespace orvella::ui {

class DateTimeField : public QLineEdit {
public:
    enum class Parts { date, time, dateAndTime };

    explicit DateTimeField(QWidget* parent = nullptr);

    void setParts(Parts parts);
    Parts parts() const { return parts_; }

    // The zone the moment is shown in; nothing: the computer's.
    void setTimeZone(std::optional<QTimeZone> zone);
    const std::optional<QTimeZone>& timeZone() const { return zone_; }

    // The moment, in the field's zone.
    QDateTime dateTime() const;
    // The day shown (a day count, whatever calendar it is written in) and the time of day shown.
    QDate date() const;
    QTime time() const;
    // Sets the moment from code: `edited` is not called.
    void setDateTime(const QDateTime& moment);

    // The format the moment is shown in (from the field's locale and parts).
    const QString& displayFormat() const { return format_; }

    // True while the text holds typing not yet taken.
    bool isTyping() const { return isModified(); }
    // Takes the typed text; false (and the moment shown again) when it names no date or time.
    bool commit();
    // Steps the part of the moment under the cursor by `delta` units.
    void stepAtCursor(int delta);

    // Called after the user changed the moment (typing taken, a step, a date chosen on the calendar).
    std::function<void()> edited;
    // The user chose a new moment: shows it and calls `edited` when it differs.
    void userSetDateTime(const QDateTime& moment);
    // The moment shown, on another day at the same time of day; invalid when the zone has no such moment.
    QDateTime withDate(QDate day) const { return compose(day, time()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The zone's name for the calendar ("" for the computer's).
    std::string zoneName() const;
    // The format of the text shown, with the era where the date shows one.
    QString shownFormat() const;
    QDateTime compose(QDate date, QTime time) const;
    std::optional<QDateTime> readText(const QString& text) const;
    void updateFormat();
    void showMoment();

    Parts parts_ = Parts::dateAndTime;
    std::optional<QTimeZone> zone_;
    qint64 msecs_ = 0;
    QString format_;
};

} // namespace orvella::ui
