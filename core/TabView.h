#pragma once
// Pages with several panes (the build shop, the weaponry and account pages,
// the gem shop, chat, gang, ranking and war pages) show a strip of tab
// headers above a content area. TabView is the strip with its switchable
// panes; TabItem is one header: a picture that swaps between a normal and a
// selected image, a title and a selection callback.
//
// The strip scrolls sideways when the headers are wider than it. Neighbouring
// headers overlap by a tenth of their width, so the selected one is lifted
// above the others to cover its neighbours' edges; the first, middle and
// last visible headers take three different picture pairs so the strip reads
// as one rounded bar.
//
// Tab ids are positions in the tab list: callers give each tab the id equal
// to its index (0, 1, 2, ...), and selection compares ids with positions.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

class TabItem : public eng::ui::ImageView {
public:
    using Callback = std::function<void()>;

    static constexpr const char* kTitleFont = "fonts/BadabomBBFixed.ttf";
    static constexpr float kTitleFontSize = 60;
    // A disabled header stays on the strip, dimmed, so the player sees the
    // pane exists but cannot be reached yet (the gang chat before joining).
    static constexpr std::uint8_t kEnabledOpacity = 255;
    static constexpr std::uint8_t kDisabledOpacity = 100;

    // Public only for the factories; use create.
    TabItem();
    // Autoreleased; none when the widget cannot initialise. The pictures are
    // files. The callback may be empty.
    static TabItem* create(int id, const std::string& title, eng::Size size, const std::string& normalPicture,
                           const std::string& selectedPicture, Callback callback);
    // A new header with the other's id, title, widget size, both picture
    // names and callback (reference-counted objects cannot be copied in
    // place, so the copy is a factory). None for a null item.
    static TabItem* create(const TabItem& other);
    static TabItem* create(const TabItem* other);
    bool initOptions(int id, const std::string& title, eng::Size size, const std::string& normalPicture,
                     const std::string& selectedPicture, Callback callback);

    void SetTitle(const std::string& text);
    std::string GetTitle() const;
    // Picture names; they take effect at the next onSelect / onUnSelect.
    void SetTabHeaderImageNormal(const std::string& name) { normalPicture_ = name; }
    const std::string& GetTabHeaderImageNormal() const { return normalPicture_; }
    void SetTabHeaderImageSelected(const std::string& name) { selectedPicture_ = name; }
    const std::string& GetTabHeaderImageSelected() const { return selectedPicture_; }
    int GetId() const { return id_; }
    // The size the header picture is scaled to; applied at the next
    // onSelect / onUnSelect.
    void SetItemSize(eng::Size size) { itemSize_ = size; }
    eng::Size GetItemSize() const { return itemSize_; }
    // Selected look: the selected picture and a black title.
    void onSelect();
    // Normal look: the normal picture and a white title.
    void onUnSelect();
    bool IsSelected() const { return selected_; }
    // The title label's font size.
    void SetTabLabelSize(float size);
    float GetTabLabelSize() const;
    void SetCallBack(Callback callback) { callback_ = std::move(callback); }
    const Callback& GetCallBack() const { return callback_; }
    // Enables or disables the header and dims it (opacity 255 or 100).
    virtual void SetEnabled(bool enabled);

    eng::Label* GetTitleLabel() const { return title_.get(); }

private:
    // Shows the picture, scales the header to the item size and puts the
    // title back in the middle of the picture.
    void applyLook(const std::string& picture, eng::Color3B titleColour);

    eng::Size itemSize_;
    eng::RefPtr<eng::Label> title_;
    bool selected_ = false;
    int id_ = 0;
    std::string normalPicture_;
    std::string selectedPicture_;
    Callback callback_;
};

class TabView : public eng::Node {
public:
    static constexpr const char* kBackgroundPicture = "tabview/background.png";
    static constexpr const char* kHeaderBarPicture = "tabview/header.png";
    static constexpr const char* kNormalItemPicture = "tabview/NormalItem.png";
    static constexpr const char* kSelectedItemPicture = "tabview/SelectedItem.png";
    // Every header sits just under the selected one, which covers the
    // overlapping edges of its neighbours.
    static constexpr int kHeaderZ = 2147483646;
    static constexpr int kSelectedHeaderZ = 2147483647;
    // Headers overlap by a tenth of their width.
    static constexpr double kHeaderStep = 0.9;
    // Headers made by addTab(title, ...) are the strip's height divided by this.
    static constexpr float kHeaderHeightDivisor = 1.7f;
    static constexpr double kScrollSeconds = 1.0;

    // Public only for the factory; use create.
    TabView();
    // Autoreleased. The distance is truncated to whole units. Callers pass
    // for example (w x 80, w x 400, 0, 1, 20).
    static TabView* create(eng::Size stripSize, eng::Size contentSize, int selectedId,
                           float distanceBetweenTabs, float tabMargin);
    bool init(eng::Size stripSize, eng::Size contentSize, int selectedId, float distanceBetweenTabs,
              float tabMargin);

    // Appends a header and its pane and lays the strip out again. The first
    // time the selected tab is laid out its callback runs, once. A null item
    // or content is refused with a log line.
    void addTab(TabItem* item, eng::Node* content);
    // Makes the header itself: id = number of tabs so far, width x (strip
    // height / 1.7), the selected picture for both looks, no callback.
    void addTab(const std::string& title, eng::Node* content, float width);
    // Lays out the visible headers (width -1 keeps their widths), gives each
    // its picture pair and look, and shows the selected pane only. Hidden
    // headers keep their place and their panes stay hidden.
    void ResetAllTabsExceptSelected(int selectedId, float width);
    // The touch handler of every header: acts on a completed tap of a header.
    void OnSelect(eng::ui::Widget* sender, eng::ui::TouchEventType type);
    // Selects the tab as if its header were tapped: re-layout, its callback,
    // then it becomes the current tab.
    void OnSelectByItem(TabItem* item);
    // Enables or disables a header and shows or hides its pane; with two tabs
    // or more the first enabled one is then selected. False (nothing
    // changed) for an id with no tab.
    bool En_Dis_AbleTabById(int id, bool enable);
    int getCurrentSelectedtabId() const { return currentSelectedId_; }
    std::vector<TabItem*> GetTabItems() const;
    // The panes, in tab order.
    std::vector<eng::Node*> GetContents() const;

    void SetDistanceBetweentabs(int distance) { distanceBetweenTabs_ = distance; }
    int GetDistanceBetweentabs() const { return distanceBetweenTabs_; }
    // Moves the header strip to x = margin and the pane holder to
    // (margin, margin).
    void SetTabMargin(float margin);
    float GetTabMargin() const { return tabMargin_; }

    // The picture pairs of the first, middle and last visible headers, used
    // by the next re-layout.
    void SetLeftTabImageNormal(const std::string& name) { leftNormal_ = name; }
    void SetLeftTabImageSelected(const std::string& name) { leftSelected_ = name; }
    void SetCenterTabImageNormal(const std::string& name) { centerNormal_ = name; }
    void SetCenterTabImageSelected(const std::string& name) { centerSelected_ = name; }
    void SetRightTabImageNormal(const std::string& name) { rightNormal_ = name; }
    // The strip pictures of the game's main windows (the build shop, the
    // gem shop): the "tabview/...Tab..._main.png" pairs.
    void SetMainTabImages();
    void SetRightTabImageSelected(const std::string& name) { rightSelected_ = name; }
    const std::string& GetLeftTabImageNormal() const { return leftNormal_; }
    const std::string& GetLeftTabImageSelected() const { return leftSelected_; }
    const std::string& GetCenterTabImageNormal() const { return centerNormal_; }
    const std::string& GetCenterTabImageSelected() const { return centerSelected_; }
    const std::string& GetRightTabImageNormal() const { return rightNormal_; }
    const std::string& GetRightTabImageSelected() const { return rightSelected_; }

    eng::ui::ScrollView* GetTabScrollView() const { return tabScrollView_.get(); }
    eng::Node* GetContentNode() const { return contentNode_.get(); }
    eng::Size GetStripSize() const { return stripSize_; }
    eng::Size GetContentAreaSize() const { return contentAreaSize_; }

private:
    // x of the header with rank j among the visible ones.
    float headerX(std::size_t rank, float itemWidth) const;
    void resizeStrip();

    eng::RefPtr<eng::ui::ScrollView> tabScrollView_;
    eng::Size stripSize_;
    eng::Size contentAreaSize_;
    // Held as well as parented, so a page that empties the strip never
    // leaves the lists dangling.
    std::vector<eng::RefPtr<TabItem>> tabs_;
    std::vector<eng::RefPtr<eng::Node>> contents_;
    int distanceBetweenTabs_ = 0;
    int currentSelectedId_ = 0;
    float tabMargin_ = 0;
    eng::RefPtr<eng::Node> contentNode_;
    bool firstSelectionPending_ = true;
    std::string leftNormal_ = kNormalItemPicture;
    std::string leftSelected_ = kSelectedItemPicture;
    std::string centerNormal_ = kNormalItemPicture;
    std::string centerSelected_ = kSelectedItemPicture;
    std::string rightNormal_ = kNormalItemPicture;
    std::string rightSelected_ = kSelectedItemPicture;
};
