#pragma once
// The saved views of the sky: lists the bookmarks of "bookmarks.plist" in the documents folder, saves
// the view captured when the screen last appeared under a name, deletes and reorders bookmarks, and
// restores one when it is chosen. The file is rewritten after every change. A record that cannot be read
// is left out (the others are kept), and a file that cannot be read completely is kept as
// "bookmarks.plist.bak" before anything overwrites it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/Bookmark.h"
#include "sky/ObjectScreens.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class BookmarksController : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate {
public:
    BookmarksController();
    ~BookmarksController() override;

    std::optional<Bookmark> createdBookmark;
    std::vector<Bookmark> bookmarks;
    ui::TableView* table = nullptr;

    // Far more bookmarks than anyone keeps, and a file far larger than they take: beyond either, the
    // first kMaxBookmarks are kept (a larger file is not read at all) and the file is kept as the backup;
    // a new bookmark beyond the limit is refused. Each case is logged.
    static constexpr std::size_t kMaxBookmarks = 5000;
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(16) << 20;

    static std::filesystem::path plistFilePath();
    static std::filesystem::path backupFilePath();
    void readBookmarks();
    void writeBookmarks();

    // The add button: asks for a name, then appends the captured view.
    void addTapped();
    void editTapped();
    void doneTapped();
    bool isEditing() const { return editing_; }
    // Removes the bookmark at the row and writes the file.
    void deleteRow(int row);
    // Moves the bookmark from one row to another and writes the file.
    void moveRow(int from, int to);
    // Deletes the selected row, when there is one.
    void deletePressed();

    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool canEditRow(ui::TableView&, ui::IndexPath) override { return true; }
    bool canMoveRow(ui::TableView&, ui::IndexPath) override { return true; }
    void commitDelete(ui::TableView& table, ui::IndexPath indexPath) override;
    void moveRow(ui::TableView& table, ui::IndexPath from, ui::IndexPath to) override;
    std::vector<ui::ContextualAction> trailingSwipeActions(ui::TableView& table,
                                                           ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void setupNavigationBar();
    bool editing_ = false;
};

} // namespace orvella
