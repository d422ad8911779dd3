/*
 * Shows the saved bookmarks in a plain table, acting as that table's own data source and delegate.
 * On load it reads the bookmarks file into `bookmarks`, builds the bar buttons and fills the
 * table. Each time the screen appears it takes `createdBookmark` from CatalogSky's makeBookmark
 * hook, and the "+" button later stores a copy of it under a typed name. Every add, delete and
 * move changes `bookmarks` and then rewrites the whole file. Choosing a row passes that bookmark
 * to CatalogSky's applyBookmark and dismisses the screen; edit mode, held in editing_, turns Edit
 * into Done and ignores taps on rows.
 */
#include "screens/BookmarksController.h"

#include <QVBoxLayout>

#include "foundation/Bundle.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/PropertyList.h"
#include "screens/CatalogSupport.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

namespace orvella {

BookmarksController::BookmarksController() = default;

// The table is left with no data source or delegate pointing at this controller once it is
// destroyed.
BookmarksController::~BookmarksController() {
    if (table) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

std::filesystem::path BookmarksController::plistFilePath() {
    return pathForDocumentsFile(kBookmarksFile);
}

// The backup has the bookmarks file's own name with kBackupSuffix added, in the same documents
// folder.
std::filesystem::path BookmarksController::backupFilePath() {
    return pathForDocumentsFile(std::string(kBookmarksFile) + kBackupSuffix);
}

// The table fills the root view with zero margins. `table` is a raw pointer whose widget is
// parented to root.
void BookmarksController::loadView() {
    auto* root = new ui::View();
    addBackground(root);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    table = new ui::TableView(ui::TableView::Style::plain, root);
    layout->addWidget(table);
    setView(root);
}

// The data source, the delegate and the read come before reloadData, so the first fill already
// shows the file. setupNavigationBar calls shared_from_this, so a shared_ptr must own the
// controller by now.
void BookmarksController::viewDidLoad() {
    ViewController::viewDidLoad();
    useOrvellaStyle(*table);
    table->setDataSource(this);
    table->setDelegate(this);
    readBookmarks();
    setupNavigationBar();
    table->reloadData();
}

void BookmarksController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The captured view is refreshed on every appearance. With no hook set, the previous value
    // stays; if that is empty, addTapped does nothing.
    if (auto& make = CatalogSky::shared().makeBookmark) createdBookmark = make();
}

// Rebuilds the whole right-hand set on each call, so editTapped and doneTapped call it again to
// swap Edit and Done.
void BookmarksController::setupNavigationBar() {
    setTitle(localizedString("Bookmarks"));
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // Turns a member-function pointer into a button handler that holds only a weak pointer. The
    // buttons then do not keep the controller alive, and a tap after it is gone does nothing.
    auto act = [weak](void (BookmarksController::*action)()) {
        return [weak, action](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<BookmarksController>(weak.lock())) ((*self).*action)();
        };
    };
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;
    auto add = std::make_shared<ui::BarButtonItem>("+", ui::BarButtonItem::Style::plain,
                                                   act(&BookmarksController::addTapped));
    add->setAccessibilityLabel(localizedString("Create bookmark"));
    items.push_back(std::move(add));
    if (editing_)
        items.push_back(std::make_shared<ui::BarButtonItem>(
            localizedString("Done"), ui::BarButtonItem::Style::done, act(&BookmarksController::doneTapped)));
    else
        items.push_back(std::make_shared<ui::BarButtonItem>(
            localizedString("Edit"), ui::BarButtonItem::Style::plain, act(&BookmarksController::editTapped)));
    navigationItem().setRightBarButtonItems(std::move(items));
    addCloseButton(shared_from_this());
}

namespace {

// Keeps the bookmarks file as it is beside it, readable by the user only, before anything rewrites it
// (written as every file is: a link planted at the backup's name is replaced, never written through).
void keepBookmarksBackup(const std::filesystem::path& path, const std::filesystem::path& backup) {
    // On failure only the error is logged; the warning is written only when the copy exists.
    if (!copyFileAtomically(path, backup, FileAccess::privateToUser)) {
        ORV_LOG_ERROR("Could not keep the bookmarks file as " + backup.string());
        return;
    }
    ORV_LOG_WARNING("The bookmarks file was kept as " + backup.string());
}

} // namespace

// A file over kMaxFileBytes is not parsed: it is backed up and `bookmarks` is left unchanged. A
// missing file is only logged, with no backup. Otherwise each record is decoded on its own. For
// example, a list of 3 records whose second fails to decode yields 2 bookmarks, is marked
// incomplete, is backed up, and the 2 replace `bookmarks`.
void BookmarksController::readBookmarks() {
    const auto path = plistFilePath();
    auto file = readFileUpTo(path, kMaxFileBytes);
    if (file.tooLarge) {
        ORV_LOG_ERROR("The bookmarks file " + path.string() + " is larger than " +
                      std::to_string(kMaxFileBytes >> 20) + " MiB and was not read");
        keepBookmarksBackup(path, backupFilePath());
        return;
    }
    auto& bytes = file.bytes;
    if (!bytes) {
        ORV_LOG_ERROR("No bookmarks file at " + path.string());
        return;
    }
    std::optional<Value> root = parsePropertyList(*bytes);
    std::vector<Bookmark> read;
    // Starts true only when the parse gave a list, so unparsable bytes or a root that is not a
    // list count as incomplete.
    bool complete = root && root->list();
    if (complete && root->list()->size() > kMaxBookmarks) {
        ORV_LOG_ERROR("The bookmarks file holds " + std::to_string(root->list()->size()) +
                      " bookmarks: only the first " + std::to_string(kMaxBookmarks) + " are kept");
        // Only the first kMaxBookmarks records stay, and only those are decoded.
        root->list()->resize(kMaxBookmarks);
        complete = false;
    }
    if (root && root->list()) {
        for (const Value& record : *root->list()) {
            try {
                read.push_back(Bookmark::decode(record));
            } catch (const BookmarkDecodingError& error) {
                ORV_LOG_ERROR(std::string("A bookmark was left out: ") + error.what());
                complete = false;
            }
        }
    } else {
        ORV_LOG_ERROR("The bookmarks file " + path.string() + " is not a list of bookmarks");
    }
    if (!complete) {
        // Kept for the user before the next change rewrites the file with what could be read.
        keepBookmarksBackup(path, backupFilePath());
        // A root that is not a list leaves `bookmarks` as it was, after the backup. A list, even
        // one read only in part, replaces them.
        if (!root || !root->list()) return;
    }
    bookmarks = std::move(read);
}

void BookmarksController::writeBookmarks() {
    const auto path = plistFilePath();
    ORV_LOG_INFO("Saving bookmarks to " + path.string());
    try {
        // The whole list is encoded and written each time. A false return and anything thrown by
        // the encoding or the write are both logged here and never reach the caller.
        if (!writeFileAtomically(path, Bookmark::encodeList(bookmarks), FileAccess::privateToUser))
            ORV_LOG_ERROR("Could not write " + path.string());
    } catch (const std::exception& error) {
        ORV_LOG_ERROR(error.what());
    }
}

void BookmarksController::addTapped() {
    // Nothing to save until a view was captured on appearance.
    if (!createdBookmark) return;
    // The copy is taken now, so a later appearance that replaces createdBookmark does not change
    // what this alert stores.
    Bookmark copy = *createdBookmark;
    auto alert = std::make_shared<ui::AlertController>(localizedString("Create bookmark"),
                                                       localizedString("Name this bookmark"));
    alert->addTextField([](ui::TextField& field) { field.setMaxLength(int(Bookmark::kMaxNameCharacters)); });
    // Weak pointers keep the action from holding the alert or the controller alive.
    std::weak_ptr<ui::AlertController> weakAlert = alert;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    alert->addAction(ui::AlertAction(localizedString("Cancel"), ui::AlertAction::Style::cancel));
    alert->addAction(ui::AlertAction(
        localizedString("Create bookmark"), ui::AlertAction::Style::defaultStyle,
        [weak, weakAlert, copy](const ui::AlertAction&) mutable {
            auto self = std::static_pointer_cast<BookmarksController>(weak.lock());
            if (!self) return;
            auto alert = weakAlert.lock();
            // "?" is used when the alert is gone or has no text field.
            copy.name = alert && !alert->textFields().empty() ? alert->textFields().front()->text() : "?";
            // The typed name is checked again with nameLength and cut with limitedName when it is
            // longer than the limit.
            if (Bookmark::nameLength(copy.name) > Bookmark::kMaxNameCharacters) {
                ORV_LOG_WARNING("The bookmark's name was cut to " +
                                std::to_string(Bookmark::kMaxNameCharacters) + " characters");
                copy.name = Bookmark::limitedName(copy.name);
            }
            // The limit is checked when the name is confirmed, not when the alert opened.
            if (self->bookmarks.size() >= kMaxBookmarks) {
                ORV_LOG_ERROR("Not adding the bookmark: the list already holds " +
                              std::to_string(kMaxBookmarks));
                return;
            }
            self->bookmarks.push_back(copy);
            self->writeBookmarks();
            if (self->table) self->table->reloadData();
        }));
    present(alert, true);
}

void BookmarksController::editTapped() {
    editing_ = true;
    setupNavigationBar();
    if (table) table->setEditing(true);
}

void BookmarksController::doneTapped() {
    editing_ = false;
    setupNavigationBar();
    if (table) table->setEditing(false);
}

void BookmarksController::commitDelete(ui::TableView&, ui::IndexPath indexPath) {
    deleteRow(indexPath.row);
}

void BookmarksController::moveRow(ui::TableView&, ui::IndexPath from, ui::IndexPath to) {
    moveRow(from.row, to.row);
}

void BookmarksController::deleteRow(int row) {
    // Rows outside the list are ignored. The table is reloaded before the file is written.
    if (row < 0 || std::size_t(row) >= bookmarks.size()) return;
    bookmarks.erase(bookmarks.begin() + row);
    if (table) table->reloadData();
    writeBookmarks();
}

// The bookmark is removed first and `to` is clamped to the shortened list. With [A,B,C],
// moveRow(0, 5) removes A to give [B,C], clamps 5 to 2 and appends, giving [B,C,A]. moveRow(2, 0)
// gives [C,A,B].
void BookmarksController::moveRow(int from, int to) {
    if (from < 0 || std::size_t(from) >= bookmarks.size()) return;
    Bookmark moved = bookmarks[std::size_t(from)];
    bookmarks.erase(bookmarks.begin() + from);
    to = std::clamp(to, 0, int(bookmarks.size()));
    bookmarks.insert(bookmarks.begin() + to, std::move(moved));
    writeBookmarks();
    if (table) table->reloadData();
}

void BookmarksController::deletePressed() {
    if (!table) return;
    auto selected = table->indexPathForSelectedRow();
    if (!selected) return;
    deleteRow(selected->row);
}

int BookmarksController::numberOfRows(ui::TableView&, int) {
    return int(bookmarks.size());
}

// at() throws on a row beyond the list rather than reading past it. The icon is left out when the
// image is null, and the accessible name carries the row, as "bookmarkCell0".
ui::TableCell* BookmarksController::cellForRow(ui::TableView& tableView, ui::IndexPath indexPath) {
    QImage icon = catalogIcon("bookmark");
    TableViewCell* cell =
        TableViewCell::withText(bookmarks.at(std::size_t(indexPath.row)).name,
                                icon.isNull() ? std::nullopt : std::optional<QImage>(icon), "", tableView);
    cell->setAccessibleName(QString("bookmarkCell%1").arg(indexPath.row));
    return cell;
}

void BookmarksController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    // Taps do nothing in edit mode. The screen is dismissed even when no applyBookmark hook is
    // set.
    if (editing_ || indexPath.row < 0 || std::size_t(indexPath.row) >= bookmarks.size()) return;
    if (auto& apply = CatalogSky::shared().applyBookmark) apply(bookmarks[std::size_t(indexPath.row)]);
    dismiss();
}

std::vector<ui::ContextualAction> BookmarksController::trailingSwipeActions(ui::TableView&,
                                                                            ui::IndexPath indexPath) {
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // The row is captured when the actions are built. If the list has shrunk since then,
    // deleteRow's range check makes a stale row do nothing.
    const int row = indexPath.row;
    return {ui::ContextualAction(ui::ContextualAction::Style::destructive, localizedString("Delete"),
                                 [weak, row](ui::ContextualAction&, std::function<void(bool)> done) {
                                     auto self = std::static_pointer_cast<BookmarksController>(weak.lock());
                                     if (self) self->deleteRow(row);
                                     // Reports success only while the controller still exists.
                                     done(bool(self));
                                 })};
}

} // namespace orvella
