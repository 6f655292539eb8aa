#pragma once
// Catalogue pages (the build shop, the weaponry page, the achievements page)
// show their entries as tiles in a scrolling grid. TileListPanel is that
// grid: tiles are pushed one after the other and each is placed by its
// running number. A horizontal strip fills columns top to bottom, `column
// count` tiles high; a vertical grid fills rows left to right, `column
// count` tiles wide, growing upwards.
//
// It also makes the standard shop tile (CreateNormalTileItem): background,
// picture, title, built-of-allowed count, price with an oil icon, build time
// with a clock icon, an info button and an OK button. TileItem is the base of
// tiles that build their own display (the achievement tiles; TileItemShop).

#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

// A tile that builds its own display node, which the panel then places.
class TileItem {
public:
    using TouchCallback = eng::ui::Widget::TouchCallback;

    explicit TileItem(std::string title);
    // Tiles are owned and deleted through this base by the pages that list
    // them, so the destructor is virtual.
    virtual ~TileItem();
    TileItem(const TileItem&) = delete;
    TileItem& operator=(const TileItem&) = delete;

    // Adds the listener to the touch area, when there is one.
    virtual void addTouchEventListener(TouchCallback listener);
    // Builds the display node for a tile of that size; answers whether it did.
    virtual bool MakeDisplayObjects(eng::Size tileSize, int columnCount) = 0;

    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& GetTitle() const { return title_; }
    // Zero unless a subclass sets it.
    eng::Size GetBoundingBoxSize() const { return boundingBoxSize_; }
    // The node placed into the panel; none before MakeDisplayObjects.
    eng::Node* Display() const { return display_.get(); }
    // The widget that takes the tile's touches; none when the tile has none.
    eng::ui::Widget* GetTouchArea() const { return touchArea_.get(); }

protected:
    eng::Size boundingBoxSize_;
    eng::RefPtr<eng::Node> display_;
    eng::RefPtr<eng::ui::Widget> touchArea_;
    std::string title_;
};

// The shop tile as an item that keeps its values. No page builds one: the
// build shop uses TileListPanel::CreateNormalTileItem.
class TileItemShop : public TileItem {
public:
    explicit TileItemShop(std::string title);
    TileItemShop(std::string title, int generated, int totalAllowed, std::string imageName,
                 std::string moneyIconName, int price, std::string clockIconName, int buildTime,
                 bool inRequiredLevel);

    // The touch area and the OK button.
    void addTouchEventListener(TouchCallback listener) override;
    // The shop tile with the fixed oil and clock icons; the background is the
    // touch area. Always true.
    bool MakeDisplayObjects(eng::Size tileSize, int columnCount) override;

    int GetGeneratedNumber() const { return generated_; }
    void SetGeneratedNumber(int value) { generated_ = value; }
    int GetTotalAllowedNumber() const { return totalAllowed_; }
    void SetTotalAllowedNumber(int value) { totalAllowed_ = value; }
    const std::string& GetImageUrl() const { return imageName_; }
    void SetImageUrl(const std::string& name) { imageName_ = name; }
    const std::string& GetMoneyIconUrl() const { return moneyIconName_; }
    void SetMoneyIconUrl(const std::string& name) { moneyIconName_ = name; }
    int GetPrice() const { return price_; }
    void SetPrice(int value) { price_ = value; }
    const std::string& GetClockIconUrl() const { return clockIconName_; }
    void SetClockIconUrl(const std::string& name) { clockIconName_ = name; }
    int GetBuildTime() const { return buildTimeSeconds_; }
    void SetBuildTime(int seconds) { buildTimeSeconds_ = seconds; }
    bool GetIsInRequiredLevel() const { return inRequiredLevel_; }
    void SetIsInRequiredLevel(bool value) { inRequiredLevel_ = value; }
    // None before MakeDisplayObjects.
    eng::ui::Button* GetOkButton() const { return okButton_.get(); }
    eng::ui::ImageView* GetInfoIcon() const { return infoIcon_.get(); }

private:
    int generated_ = 0;
    int totalAllowed_ = 0;
    int price_ = 0;
    std::string clockIconName_;
    std::string moneyIconName_;
    std::string imageName_;
    int buildTimeSeconds_ = 0;
    bool inRequiredLevel_ = false;
    eng::RefPtr<eng::ui::Button> okButton_;
    eng::RefPtr<eng::ui::ImageView> infoIcon_;
};

class TileListPanel : public eng::ui::Widget {
public:
    enum class ScrollDirection { Horizontal = 0, Vertical = 1 };

    // A horizontal strip's tiles are always this size.
    static constexpr float kStripTileWidth = 260;
    static constexpr float kStripTileHeight = 165;
    static constexpr float kGridTileHeight = 180;
    // Room left at the edge the tiles do not start from.
    static constexpr float kEdgeMargin = 30;
    static constexpr double kRefreshSeconds = 1.0;

    // Names of the shop tile's children, looked up by the pages and tests.
    static constexpr const char* kTileBackground = "_bgSprite";
    static constexpr const char* kTilePicture = "_img";
    static constexpr const char* kTileInfoButton = "_imgInfoButton";
    static constexpr const char* kTileOkButton = "_okButton";
    static constexpr const char* kTileOilIcon = "_oilIcon";
    static constexpr const char* kTileTimeIcon = "_timeIcon";
    static constexpr const char* kTileTitle = "_titleLabel";
    static constexpr const char* kTileCount = "_labelCurrentFromTotal";
    // The misspelling is the layout's own name; pages look it up as it is.
    static constexpr const char* kTilePrice = "_monyLabel";
    static constexpr const char* kTileTime = "_timeLabel";

    // Public only for the factory; use create.
    TileListPanel();
    // Autoreleased; none when the widget cannot initialise. In a vertical
    // grid the column count is the number of columns, in a horizontal strip
    // the number of rows; a count below 1 lays tiles out as 1 (logged). The
    // last argument is kept with the panel and nothing depends on it.
    static TileListPanel* create(eng::Size size, int columnCount, int distance, ScrollDirection direction,
                                 int spare);
    bool init(eng::Size size, int columnCount, int distance, ScrollDirection direction, int spare);

    // Places a ready-made tile after the others; nothing for null.
    void PushNewItem(eng::ui::Widget* tile);
    // Has the item build its display for the tile size and places that;
    // nothing for null or an item that builds none.
    void PushNewItem(TileItem* item);

    // The standard shop tile. Its background reads "on" only while the
    // player's level allows the building and fewer than allowed are built.
    // A picture whose name starts with "weapons" is a file, any other a
    // sprite frame. The listener (may be empty) goes to the background and
    // the OK button.
    static eng::ui::Widget* CreateNormalTileItem(const std::string& title, int generated, int total,
                                                 const std::string& imageName, int price,
                                                 int buildTimeSeconds, bool inRequiredLevel,
                                                 TouchCallback touchListener);

    // Scrolls to the bottom in 1 s, slowing down as it arrives.
    void RefreshView();

    void SetSize(eng::Size size);
    eng::Size GetSize() const { return size_; }
    eng::Size GetTileItemSize() const { return tileSize_; }
    void SetDistance(int distance) { distance_ = distance; }
    int GetDistance() const { return distance_; }
    void SetColumnCount(int count) { columnCount_ = count; }
    int GetColumnCount() const { return columnCount_; }
    ScrollDirection GetScrollDirection() const { return direction_; }
    // Tiles pushed so far.
    int GetCount() const { return count_; }
    int GetSpare() const { return spare_; }
    eng::ui::ScrollView* GetScrollView() const { return scrollView_.get(); }

private:
    void placeTile(eng::Node* tile);
    // The column count the layout divides by: never below 1.
    int layoutColumns() const;

    ScrollDirection direction_ = ScrollDirection::Horizontal;
    eng::Size size_;
    eng::Size tileSize_;
    int count_ = 0;
    int distance_ = 0;
    int columnCount_ = 1;
    int spare_ = 0;
    eng::RefPtr<eng::ui::ScrollView> scrollView_;
};
