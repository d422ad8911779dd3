#pragma once
// Feedback: ways to reach the makers — the rating prompt, their page on a social network (through the web
// screen) and an e-mail (a mail link handed to the desktop). The page and the address are the bundle's
// "FeedbackPageURL" and "SupportEmailAddress".

#include <functional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class FeedbackViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    struct Entry {
        std::string title;     // translation key of the row title
        std::string imageName; // the row's image
        std::function<void()> action;
    };

    FeedbackViewController();
    ~FeedbackViewController() override;

    std::vector<Entry> entries;
    ui::TableView* tableView = nullptr;

    // The title again and the table reloaded, so the rows follow the language.
    void localize();
    // Asks for the rating prompt; the platform decides whether it shows.
    void rate();
    // Pushes a web screen with the makers' page.
    void facebook();
    // Hands a mail link to the support address to the desktop.
    void email();

    // The bundle's settings of the two links (empty when missing).
    static std::string pageAddress();
    static std::string supportAddress();

    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    ObserverToken languageObserver_;
};

} // namespace orvella
