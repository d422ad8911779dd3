#pragma once
// The lunar calendar: a date picker over the next twenty principal phases of the Moon, each with the
// Moon's picture as the observer sees it, the phase name, its date and its time.

#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "sky/LunarPhase.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class DateFormatter;

namespace ui {
class DatePicker;
} // namespace ui

class MoonPhaseViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr int kPhaseCount = 20;

    MoonPhaseViewController();
    ~MoonPhaseViewController() override;

    ui::DatePicker* datePicker = nullptr;
    ui::TableView* tableView = nullptr;
    // The listed phases in time order.
    std::vector<PrincipalPhase> phases;

    // Lists the twenty principal phases from the one nearest to 3.5 days before the date.
    virtual void calculatePhasesFor(Date date);
    void dateChanged(Date date);

    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;

    // The texts of a row (name, date, time) for the phase.
    std::string phaseName(const PrincipalPhase& phase) const;
    std::string phaseDate(const PrincipalPhase& phase) const;
    std::string phaseTime(const PrincipalPhase& phase) const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::unique_ptr<DateFormatter> dateFormatter_;
    std::unique_ptr<DateFormatter> timeFormatter_;
};

} // namespace orvella
