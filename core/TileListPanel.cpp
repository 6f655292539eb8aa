/*
 * Builds shop tiles and lays pushed tiles out inside a scroll view. buildShopTile assembles the
 * tile for two users: CreateNormalTileItem hands out the bare container, while TileItemShop keeps
 * the pieces so that listeners can be attached later. init fixes the tile size and makes the
 * scroll view, so it has to succeed before a tile is pushed. Both PushNewItem overloads end in
 * placeTile, which turns count_ into a position and then resizes the scroll area. Column count and
 * distance are read again at each push, so changing them moves later tiles only.
 */
#include "core/TileListPanel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/HHelper.h"
#include "core/JobTimeText.h"
#include "core/Lang.h"
#include "engine/Label.h"
#include "engine/Log.h"

namespace {

const char* const kTag = "tile list";

const char* const kBackgroundOn = "Tile_Item_back_On.png";
const char* const kBackgroundOff = "Tile_Item_back_Off.png";
const char* const kInfoIcon = "Warning_Icon.png";
// The button pictures are loaded as loose files, unlike the backgrounds and icons around them,
// which are sprite frames.
const char* const kOkNormal = "buttons/item_btn_normal.png";
const char* const kOkPressed = "buttons/item_btn_pressed.png";
const char* const kOilIcon = "oil_icon.png";
const char* const kClockIcon = "clock_icon.png";
const char* const kTitleFont = "fonts/BadabomBBFixed.ttf";
const char* const kNumberFont = "fonts/BahianaFixed.ttf";

// Whatever its size, a tile's picture is drawn this wide at the picture's
// first scale of 0.3 (so about 166.7 units at scale 1).
constexpr float kPictureWidth = 50;
constexpr float kPictureFirstScale = 0.3f;

const eng::Color4B kWhite(255, 255, 255, 255);
const eng::Color4B kBlack(0, 0, 0, 255);

// The pieces of a shop tile that its owner keeps.
struct ShopTile {
    // Plain pointers into one node tree: the other three are children of the container.
    // TileItemShop moves them into RefPtr members to hold on to them.
    eng::ui::Widget* container = nullptr;
    eng::ui::ImageView* background = nullptr;
    eng::ui::ImageView* infoIcon = nullptr;
    eng::ui::Button* okButton = nullptr;
};

// The name set here is how pages find the child again, so it has to be one of the panel's kTile
// constants. The centre anchor makes each position the middle of the picture.
eng::ui::ImageView* addImage(eng::ui::Widget* container, const char* name, const std::string& picture,
                             eng::ui::PictureSource source, eng::Vec2 scale, eng::Vec2 position) {
    eng::ui::ImageView* image = eng::ui::ImageView::create(picture, source);
    image->setName(name);
    image->setAnchor(eng::Vec2(0.5f, 0.5f));
    image->setScale(scale.x, scale.y);
    image->setPosition(position);
    container->addChild(image);
    return image;
}

// A label that could not be made costs the tile only that one text: it is logged, and a later
// lookup by that name finds nothing.
void addLabel(eng::ui::Widget* container, eng::Label* label, const char* name, eng::Vec2 position,
              float outlineWidth) {
    if (!label) {
        eng::Log::warn(kTag, std::string("could not make the tile text ") + name);
        return;
    }
    label->setName(name);
    label->setAnchor(eng::Vec2(0.5f, 0.5f));
    label->setPosition(position);
    label->setTextColor(kWhite);
    label->enableOutline(kBlack, outlineWidth);
    container->addChild(label);
}

ShopTile buildShopTile(const std::string& title, int generated, int total, const std::string& imageName,
                       int price, int buildTimeSeconds, bool inRequiredLevel) {
    // The tile's texts are plain labels, so a tile has no entry of its own in
    // the text-widget map; the map belongs to the pages that are open (the
    // page that builds the tiles empties it when it opens, if it must).
    ShopTile tile;
    // The children are placed around the container's own origin, some at negative coordinates. The
    // anchor of -0.5 puts that origin up and to the right of the position the panel assigns, by
    // 0.5 * 321 * 0.95, about 152 units, and 0.5 * 165 * 0.8 = 66 units. Changing size, scale or
    // anchor therefore shifts the whole tile in its cell.
    tile.container = eng::ui::Widget::create();
    tile.container->setScale(0.95f, 0.8f);
    tile.container->setContentSize(eng::Size(321, 165));
    tile.container->setAnchor(eng::Vec2(-0.5f, -0.5f));

    // With 2 built of 3 allowed the tile is on, with 3 of 3 it is off, and a level that is too low
    // turns it off whatever the counts. Only the background picture depends on this; touches stay
    // enabled on an off tile, so its taps reach the listener too.
    const bool on = inRequiredLevel && generated < total;
    tile.background =
        addImage(tile.container, TileListPanel::kTileBackground, on ? kBackgroundOn : kBackgroundOff,
                 eng::ui::PictureSource::Frame, eng::Vec2(0.9f, 0.81f), eng::Vec2(4, -22));
    tile.background->setTouchEnabled(true);

    // Weapon pictures are loose files; every other picture is a frame of the
    // loaded sprite sheets.
    const bool isFile = imageName.compare(0, 7, "weapons") == 0;
    eng::ui::ImageView* picture =
        addImage(tile.container, TileListPanel::kTilePicture, imageName,
                 isFile ? eng::ui::PictureSource::File : eng::ui::PictureSource::Frame,
                 eng::Vec2(kPictureFirstScale, kPictureFirstScale), eng::Vec2(9, -20));

    tile.infoIcon = addImage(tile.container, TileListPanel::kTileInfoButton, kInfoIcon,
                             eng::ui::PictureSource::Frame, eng::Vec2(0.25f, 0.25f), eng::Vec2(115, 28));
    tile.infoIcon->setTouchEnabled(true);

    tile.okButton = eng::ui::Button::create(kOkNormal, kOkPressed, kOkNormal, eng::ui::PictureSource::File);
    tile.okButton->setName(TileListPanel::kTileOkButton);
    tile.okButton->setAnchor(eng::Vec2(0.5f, 0.5f));
    tile.okButton->setScale(0.4f, 0.3f);
    tile.okButton->setPosition(7, -101);
    tile.okButton->setTouchEnabled(true);
    tile.container->addChild(tile.okButton);

    addImage(tile.container, TileListPanel::kTileOilIcon, kOilIcon, eng::ui::PictureSource::Frame,
             eng::Vec2(0.1f, 0.1f), eng::Vec2(-80, -97));
    addImage(tile.container, TileListPanel::kTileTimeIcon, kClockIcon, eng::ui::PictureSource::Frame,
             eng::Vec2(0.3f, 0.3f), eng::Vec2(32, -97));

    const auto centre = eng::TextHAlign::Center;
    const auto middle = eng::TextVAlign::Center;
    addLabel(tile.container,
             eng::Label::createWithSystemFont(title, kTitleFont, 30, eng::Size(), centre, middle),
             TileListPanel::kTileTitle, eng::Vec2(7, 55), 2);
    addLabel(tile.container,
             eng::Label::createWithTTF(std::to_string(generated) + "/" + std::to_string(total),
                                       Lang::TEXT_FONT, 20, eng::Size(), centre, middle),
             TileListPanel::kTileCount, eng::Vec2(-98, 28), 1);
    addLabel(tile.container,
             eng::Label::createWithTTF(std::to_string(price), kNumberFont, 35, eng::Size(), centre, middle),
             TileListPanel::kTilePrice, eng::Vec2(-30, -100), 1);
    addLabel(tile.container,
             eng::Label::createWithSystemFont(jobTimeText(buildTimeSeconds), kNumberFont, 35, eng::Size(),
                                              centre, middle),
             TileListPanel::kTileTime, eng::Vec2(81, -100), 1);

    // The box is measured with the first scale already applied, and the new scale replaces that
    // one. A picture 200 units wide measures 60 here, gets the scale 50 / 60, about 0.83, and ends
    // about 166.7 units wide inside the container. Measuring before the first scale was set would
    // give another result.
    const float widthAtFirstScale = picture->boundingBox().size.width;
    if (widthAtFirstScale > 0) {
        picture->setScale(kPictureWidth / widthAtFirstScale);
    } else {
        // A missing picture (already in the missing assets) has no width to
        // scale by; it keeps its first scale.
        eng::Log::warn(kTag, "tile picture \"" + imageName + "\" has no size; not scaled");
    }
    return tile;
}

}  // namespace

// ---- TileItem -------------------------------------------------------------------

TileItem::TileItem(std::string title) : title_(std::move(title)) {}

TileItem::~TileItem() = default;

// The listener is not stored: without a touch area it is dropped, so it has to be added after the
// display is built.
void TileItem::addTouchEventListener(TouchCallback listener) {
    if (touchArea_) touchArea_->setTouchCallback(std::move(listener));
}

// ---- TileItemShop ---------------------------------------------------------------

TileItemShop::TileItemShop(std::string title) : TileItem(std::move(title)) {}

TileItemShop::TileItemShop(std::string title, int generated, int totalAllowed, std::string imageName,
                           std::string moneyIconName, int price, std::string clockIconName, int buildTime,
                           bool inRequiredLevel)
    : TileItem(std::move(title)),
      generated_(generated),
      totalAllowed_(totalAllowed),
      price_(price),
      clockIconName_(std::move(clockIconName)),
      moneyIconName_(std::move(moneyIconName)),
      imageName_(std::move(imageName)),
      buildTimeSeconds_(buildTime),
      inRequiredLevel_(inRequiredLevel) {}

// Call this after the item has been pushed. PushNewItem runs MakeDisplayObjects, which builds new
// widgets, so a listener given to earlier ones does not carry over. The first widget gets a copy
// and the second the moved original; moving in the first line would leave the OK button with
// nothing.
void TileItemShop::addTouchEventListener(TouchCallback listener) {
    if (touchArea_) touchArea_->setTouchCallback(listener);
    if (okButton_) okButton_->setTouchCallback(std::move(listener));
}

// The tile size and column count are ignored because the shop tile has fixed measures. The values
// are read at this moment, so a setter called afterwards does not change the tile on screen. Each
// call builds a new tile and points the four members at it.
bool TileItemShop::MakeDisplayObjects(eng::Size, int) {
    const ShopTile tile = buildShopTile(title_, generated_, totalAllowed_, imageName_, price_,
                                        buildTimeSeconds_, inRequiredLevel_);
    display_ = tile.container;
    touchArea_ = tile.background;
    okButton_ = tile.okButton;
    infoIcon_ = tile.infoIcon;
    return true;
}

// ---- TileListPanel --------------------------------------------------------------

TileListPanel::TileListPanel() = default;

TileListPanel* TileListPanel::create(eng::Size size, int columnCount, int distance, ScrollDirection direction,
                                     int spare) {
    return eng::makeObject<TileListPanel>(size, columnCount, distance, direction, spare);
}

bool TileListPanel::init(eng::Size size, int columnCount, int distance, ScrollDirection direction,
                         int spare) {
    if (!Widget::init()) return false;
    count_ = 0;
    size_ = size;
    setContentSize(size);
    columnCount_ = columnCount;
    distance_ = distance;
    direction_ = direction;
    spare_ = spare;
    // Only the layout corrects the count; columnCount_ keeps the value as given, and
    // GetColumnCount returns it.
    if (columnCount < 1) {
        eng::Log::warn(
            kTag, "column count " + std::to_string(columnCount) + " is below 1; tiles are laid out as 1");
    }

    const int c = layoutColumns();
    if (direction == ScrollDirection::Horizontal) {
        tileSize_ = eng::Size(kStripTileWidth, kStripTileHeight);
    } else {
        // The gaps between columns come off the width first. A panel 940 wide with 3 columns and a
        // distance of 20 gives (940 - 40) / 3 = 300 per tile. The size is worked out only here, so
        // later calls to SetSize, SetDistance or SetColumnCount leave it alone.
        const float width = (size.width - static_cast<float>((c - 1) * distance)) / static_cast<float>(c);
        tileSize_ = eng::Size(width, kGridTileHeight);
    }

    scrollView_ = eng::ui::ScrollView::create();
    scrollView_->setContentSize(size);
    scrollView_->setBounceEnabled(true);
    scrollView_->setClippingEnabled(true);
    scrollView_->setDirection(direction == ScrollDirection::Horizontal ? eng::ui::ScrollDirection::Horizontal
                                                                       : eng::ui::ScrollDirection::Vertical);
    scrollView_->setAnchor(eng::Vec2(0, 0));
    scrollView_->setPosition(0, 0);
    addChild(scrollView_.get());
    return true;
}

int TileListPanel::layoutColumns() const {
    // placeTile divides by this and takes remainders with it, so a zero from init or
    // SetColumnCount must not get through.
    return std::max(1, columnCount_);
}

void TileListPanel::PushNewItem(eng::ui::Widget* tile) {
    if (!tile) return;
    placeTile(tile);
}

void TileListPanel::PushNewItem(TileItem* item) {
    if (!item) return;
    // The build has to run first, since it is what sets the display. An item that reports success
    // without a display is refused as well, because placeTile uses the node unchecked.
    if (!item->MakeDisplayObjects(tileSize_, columnCount_) || !item->Display()) {
        eng::Log::warn(kTag, "tile \"" + item->GetTitle() + "\" built no display; not placed");
        return;
    }
    placeTile(item->Display());
}

void TileListPanel::placeTile(eng::Node* tile) {
    // Refusing before count_ changes means that a rejected tile leaves no gap in the layout.
    if (tile->parent()) {
        eng::Log::warn(kTag, "a tile that is already placed somewhere is not pushed again");
        return;
    }
    // The count before the push is this tile's index, starting at 0. Both n / c and n % c must
    // stay integer operations; converting to float earlier would give tiles fractional columns or
    // rows.
    const int n = count_;
    const int c = layoutColumns();
    const float w = tileSize_.width;
    const float h = tileSize_.height;
    const float d = static_cast<float>(distance_);
    const float cf = static_cast<float>(c);
    // How many rows (grid) or columns (strip) the tiles fill after this one.
    const float lines = std::ceil(static_cast<float>(n + 1) / cf);

    if (direction_ == ScrollDirection::Horizontal) {
        // The first tile of each column is the top one.
        tile->setPosition(static_cast<float>(n / c) * (w + d),
                          static_cast<float>(c - 1 - n % c) * (h + d) + kEdgeMargin);
        scrollView_->addChild(tile);
        ++count_;
        scrollView_->setInnerContainerSize(eng::Size(lines * (w + d) + 2 * kEdgeMargin, cf * (h + d)));
        return;
    }
    // Rows grow upwards from y 0.
    tile->setPosition(static_cast<float>(n % c) * (w + d) + kEdgeMargin, static_cast<float>(n / c) * (h + d));
    scrollView_->addChild(tile);
    ++count_;
    scrollView_->setInnerContainerSize(eng::Size(cf * (w + d), lines * (h + d) + 2 * kEdgeMargin));
}

eng::ui::Widget* TileListPanel::CreateNormalTileItem(const std::string& title, int generated, int total,
                                                     const std::string& imageName, int price,
                                                     int buildTimeSeconds, bool inRequiredLevel,
                                                     TouchCallback touchListener) {
    const ShopTile tile =
        buildShopTile(title, generated, total, imageName, price, buildTimeSeconds, inRequiredLevel);
    // The info button gets no listener here: the shop wires it itself.
    if (touchListener) {
        // The background takes a copy before the OK button takes the original, so a tap on either
        // one runs the same listener.
        tile.background->setTouchCallback(touchListener);
        tile.okButton->setTouchCallback(std::move(touchListener));
    }
    return tile.container;
}

void TileListPanel::RefreshView() {
    // In a vertical grid the first row lies at y 0, so the bottom is where the earliest tiles are.
    scrollView_->scrollToBottom(kRefreshSeconds, true);
}

void TileListPanel::SetSize(eng::Size size) {
    // Only the panel's own size changes; the scroll view, the tile size and the tiles already
    // placed keep theirs.
    size_ = size;
    setContentSize(size);
}
