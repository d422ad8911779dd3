#pragma once
// The text field of a date picker: shows a moment in the locale's short date and/or time and takes
// what the user types as typed (see DateText.h). Typing is taken on Enter or when the field loses the
// focus. Up and Down step the part under the cursor (day, month, year, hour, minute, AM/PM) by one.
// While the user is typing (or has selected text to type over), a moment set in code is kept but does
// not replace the text; typed parts replace only their own part of it (a typed date keeps the time of
// day, a typed time the date).
//
// The user's moments lie within the dates the sky is drawn for, 3000 BC January 1 to AD 3000 January 1
// (a moment on either of those days is held to the end of the span). Text that names no date or time
// ("soon", nothing, "12/16/2026 25:00"), a day the calendar does not have (1582 October 10) or a date
// outside the span is refused: the moment stays as it was, and a message beside the field, in its
// colours and font, says why until the user types again or a moment is taken. Enter goes on to the
// screen (its default action) only when what was typed is taken; on refused text it stops at the field,
// with the message shown.

#include <functional>
#include <optional>
#include <string>

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QTimeZone>

class QLabel;

namespace orvella::ui {

class DateTimeField : public QLineEdit {
public:
    enum class Parts { date, time, dateAndTime };

    explicit DateTimeField(QWidget* parent = nullptr);
    ~DateTimeField() override;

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
    // Takes the typed text; false (and the moment shown again) when it is refused, with the reason beside
    // the field.
    bool commit();
    // Steps the part of the moment under the cursor by `delta` units.
    void stepAtCursor(int delta);

    // Called after the user changed the moment (typing taken, a step, a date chosen on the calendar).
    std::function<void()> edited;
    // The user chose a new moment: shows it and calls `edited` when it differs. False, with the reason
    // shown beside the field, when the moment lies outside the dates the sky is drawn for.
    bool userSetDateTime(const QDateTime& moment);
    // The moment shown, on another day at the same time of day; invalid when the zone has no such moment.
    QDateTime withDate(QDate day) const { return compose(day, time()); }

    // Why the user's last change was refused, shown beside the field; nothing while no reason is shown.
    QLabel* refusalMessage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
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
    // What typed text names: a moment, or why it names none: a day the calendar does not have, a date
    // followed by no time of day, or nothing that can be read.
    enum class Refusal { noSuchDay, noTime, noDate };
    struct Reading {
        std::optional<QDateTime> moment;
        Refusal refusal = Refusal::noDate;
    };
    Reading readText(const QString& text) const;
    // The moment held to the dates the sky is drawn for; nothing when its day lies wholly outside them.
    std::optional<qint64> withinDrawnDates(qint64 msecs) const;
    void refuse(const QString& why);
    void hideRefusal();
    void placeRefusal();
    void updateFormat();
    void showMoment();

    Parts parts_ = Parts::dateAndTime;
    std::optional<QTimeZone> zone_;
    qint64 msecs_ = 0;
    QString format_;
    QPointer<QLabel> refusal_;
};

} // namespace orvella::ui
