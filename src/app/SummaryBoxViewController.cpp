/*
 * Builds the card's widgets once in loadView: a 64-pixel picture on the left, and a column holding
 * the heading, the fact lines and a row of buttons. viewDidLoad then adds the lock as the last
 * button of that row. update fills the widgets from the selected object and grows the card when
 * the new text needs room, and layoutInParent places it in the bottom left corner. Every button
 * only forwards to a Host callback, and each callback is checked before it is called, so a card
 * without a Host stays inert.
 */
#include "app/SummaryBoxViewController.h"

#include <algorithm>

#include <QHBoxLayout>

#include "foundation/Bundle.h"
#include "foundation/Localization.h"
#include "sky/SkyViewState.h"
#include "ui/kit/Button.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/StackView.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// The card's buttons, in widget units (the screen's scale comes on top through Qt).
constexpr int kButtonSize = 36;
// The card in the sky view: its distance from the view's edges and its usual and least sizes.
constexpr int kCardMargin = 8;
constexpr int kUsualCardWidth = 420;
// widthAvailable never returns less than this, even when the holding view is narrower.
constexpr int kNarrowestCard = 200;
constexpr int kLowestCard = 120;

// Converts a picture to a QImage. A file path wins over raw pixels, and a null picture or a bad
// size gives a null image.
QImage imageOf(const PicturePtr& picture) {
    if (!picture) return {};
    if (picture->path) return QImage(QString::fromStdString(*picture->path));
    // The pixels are used only if the buffer holds at least width × height × 4 bytes (a 64 × 64
    // picture needs 16384). copy() gives the QImage its own pixels rather than a view into the
    // picture's buffer.
    if (picture->width > 0 && picture->height > 0 &&
        picture->rgba.size() >= size_t(picture->width) * size_t(picture->height) * 4)
        return QImage(picture->rgba.data(), picture->width, picture->height, picture->width * 4,
                      QImage::Format_RGBA8888)
            .copy();
    return {};
}

// A round icon button of the card: the bundle's picture tinted white (red in night vision), with its
// name as tooltip and accessible name.
ui::Button* makeButton(const QImage& image, const std::string& localizedName) {
    auto* button = new ui::Button;
    button->setImage(image);
    button->setTintColor(QColor(Qt::white));
    button->setTitleColor(QColor(Qt::white));
    const QString text = QString::fromStdString(localizedName);
    button->setToolTip(text);
    button->setAccessibleName(text);
    // The fixed square keeps every button in the row the same size, whatever its picture or glyph.
    button->setFixedSize(kButtonSize, kButtonSize);
    return button;
}

// A resource missing from the bundle gives a null image, so the button shows no picture.
QImage bundleImage(const std::string& file) {
    auto path = bundleResource(file);
    return path ? QImage(QString::fromStdString(path->string())) : QImage();
}

} // namespace

void SummaryBoxViewController::loadView() {
    auto* root = new ui::View;
    // Black at alpha 180 of 255, so the sky shows faintly through the card.
    root->setBackgroundColor(QColor(0, 0, 0, 180));
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(8, 8, 8, 8);
    // updateImage passes this 64 × 64 size to snapshotImage.
    imageView = new ui::ImageView(QImage());
    imageView->setFixedSize(64, 64);
    row->addWidget(imageView);

    stackView = new ui::StackView;
    stackView->setAxis(ui::StackView::Axis::vertical);
    titleLabel = new ui::Label;
    titleLabel->setTextColor(QColor(Qt::white));
    titleLabel->setFont(QFont("Helvetica", 16, QFont::Bold));
    propertiesLabel = new ui::Label;
    propertiesLabel->setTextColor(QColor(Qt::lightGray));
    propertiesLabel->setFont(QFont("Helvetica", 12));
    stackView->addArrangedSubview(titleLabel);
    stackView->addArrangedSubview(propertiesLabel);
    buttonStackView = new ui::StackView;
    buttonStackView->setAxis(ui::StackView::Axis::horizontal);
    stackView->addArrangedSubview(buttonStackView);
    // Stretch factor 1 gives the text column all the width the picture does not take.
    row->addWidget(stackView, 1);

    bullsEyeButton = makeButton(bundleImage("textures/target.png"), localizedString("Go to"));
    infoButton = makeButton(ui::imageNamed("infoButton"), localizedString("Details"));
    dismissButton = makeButton(ui::imageNamed("close"), localizedString("Close"));
    // The lock is a glyph of the Symbola font (installed with the program's packages).
    lockButton = makeButton(QImage(), localizedString("Follow"));
    lockButton->setTitle("\U0001F512");
    lockButton->setFont(QFont("Symbola", 16));
    // Checkable, so isChecked tells the lock's action and update whether tracking is on.
    lockButton->setCheckable(true);
    bullsEyeButton->addAction(ui::ControlEvent::touchUpInside, [this] { targetButtonTapped(); });
    infoButton->addAction(ui::ControlEvent::touchUpInside, [this] { infoButtonTapped(); });
    dismissButton->addAction(ui::ControlEvent::touchUpInside, [this] { dismissTapped(); });
    // A click toggles the checkable lock first, then runs this.
    lockButton->addAction(ui::ControlEvent::touchUpInside, [this] {
        // Checked starts following the card's object, and unchecked follows nothing.
        if (host.setTrackingObject) host.setTrackingObject(lockButton->isChecked() ? object : nullptr);
    });
    buttonStackView->addArrangedSubview(bullsEyeButton);
    buttonStackView->addArrangedSubview(infoButton);
    buttonStackView->addArrangedSubview(dismissButton);
    setView(root);
}

void SummaryBoxViewController::viewDidLoad() {
    // The lock is the last button of the row.
    buttonStackView->addArrangedSubview(lockButton);
}

void SummaryBoxViewController::update() {
    // Called only so the view is loaded before any widget pointer below is used, since loadView
    // creates them.
    view();
    if (!object) return;
    // A missing applicationIsActive callback counts as active, so the refresh goes ahead.
    if (host.applicationIsActive && !host.applicationIsActive()) return;
    updateImage();
    titleLabel->setText(object->summaryBoxTitle());
    std::string lines;
    // Fields are joined by newlines with no trailing one: fields "a", "b", "c" become "a\nb\nc".
    for (const auto& line : object->summaryFieldsFromPosition(SkyViewState::currentCameraPosition()))
        lines += (lines.empty() ? "" : "\n") + line;
    propertiesLabel->setText(lines);
    // The lock shows whether anything is being tracked, not whether it is this object.
    lockButton->setChecked(host.trackingObject && host.trackingObject() != nullptr);
    auto sky = SkyViewState::shared();
    // With no shared sky state the card behaves as in planetarium mode.
    const MapMode mode = sky ? sky->mapMode() : MapMode::planetarium;
    bullsEyeButton->setVisible(mode == MapMode::threeD);
    lockButton->setVisible(mode != MapMode::threeD);
    // New texts may need more room: the card grows upwards and to the right, its bottom edge stays.
    QWidget* card = view();
    if (card->parentWidget()) {
        const QSize needed = card->sizeHint();
        // The card only grows here and never shrinks, and its width stays within widthAvailable.
        // With y = 300, height 120 and a needed height of 150, the bottom stays at 420 and y
        // becomes 270.
        if (needed.height() > card->height() || needed.width() > card->width()) {
            const int bottom = card->y() + card->height();
            const int width = std::max(card->width(), std::min(needed.width(), widthAvailable()));
            const int height = std::max(card->height(), needed.height());
            card->setGeometry(card->x(), bottom - height, width, height);
        }
    }
}

int SummaryBoxViewController::widthAvailable() const {
    // view() is not const, hence the cast.
    QWidget* card = const_cast<SummaryBoxViewController*>(this)->view();
    QWidget* parent = card->parentWidget();
    // The holding view's width less both margins, but at least kNarrowestCard: 300 gives 284, and
    // 150 gives 200, wider than the view itself.
    return parent ? std::max(parent->width() - 2 * kCardMargin, kNarrowestCard) : card->width();
}

void SummaryBoxViewController::layoutInParent() {
    QWidget* card = view();
    QWidget* parent = card->parentWidget();
    if (!parent) return;
    // As wide as its longest line (never cut), at least the usual width, at most the sky view's.
    const QSize needed = card->sizeHint();
    // In a 1000 × 700 view with a needed size of 350 × 130, the width is min(984, max(420, 350)) =
    // 420. The top is max(8, 700 − 130 − 8) = 562.
    const int width = std::min(widthAvailable(), std::max(kUsualCardWidth, needed.width()));
    const int height = std::max(kLowestCard, needed.height());
    card->setGeometry(kCardMargin, std::max(kCardMargin, parent->height() - height - kCardMargin), width,
                      height);
}

void SummaryBoxViewController::updateImage() {
    if (!object || !imageView) return;
    PicturePtr picture = object->bundleThumbnail();
    // The fallback order is the bundle's thumbnail, then the category's, then a snapshot drawn at
    // the picture view's size. If all three are null, the picture is cleared.
    if (!picture) picture = object->categoryThumbnail();
    if (!picture) picture = object->snapshotImage(Vec2d(imageView->width(), imageView->height()));
    imageView->setImage(imageOf(picture));
}

void SummaryBoxViewController::lockTapped() {
    view();
    // click() toggles the lock and runs its action, as a user's click does, so tracking follows
    // the new state.
    lockButton->click();
}

void SummaryBoxViewController::targetButtonTapped() {
    // true asks the host to animate the move to the object.
    if (object && host.goToTarget) host.goToTarget(object, true);
}

void SummaryBoxViewController::infoButtonTapped() {
    if (object && host.openObjectDetails) host.openObjectDetails(object);
}

void SummaryBoxViewController::dismissTapped() {
    // Each callback is optional. The selection is cleared first, and then tracking stops.
    if (host.clearSelection) host.clearSelection();
    if (host.setTrackingObject) host.setTrackingObject(nullptr);
}

} // namespace orvella
