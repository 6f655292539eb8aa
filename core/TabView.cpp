/*
 * Builds a strip of tab headers above a content area and shows the pane of the selected header.
 * Headers and panes sit in two parallel lists, and a tab's id must equal its index in both. Adding
 * a tab extends both lists and lays the strip out again. A finished tap goes from the header's
 * touch handler to the selection code, which runs the same layout, then the tab's callback, and
 * then records the new current id. Pictures and sizes set on a header show once its look is
 * applied again, which the layout does for visible headers.
 */
#include "core/TabView.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace {

const char* const kTag = "tab view";

eng::Vec2 centreOf(const eng::Rect& box) {
    return eng::Vec2(box.midX(), box.midY());
}

// A picture stretched over a box from its bottom-left corner. A picture that
// is missing is already in the missing assets; the view goes on without it.
void addStretched(eng::Node* parent, const char* picture, eng::Size box, eng::Vec2 at) {
    eng::Sprite* sprite = eng::Sprite::create(picture);
    if (!sprite) {
        eng::Log::warn(kTag, std::string("no picture ") + picture + "; the strip is drawn without it");
        return;
    }
    sprite->setAnchor(eng::Vec2(0, 0));
    const eng::Size natural = sprite->contentSize();
    // The scale is box size over picture size: a 200 x 50 picture over a 600 x 80 box gets 3 and
    // 1.6. A picture without a size keeps its scale, as there is nothing to divide by.
    if (natural.width > 0 && natural.height > 0) {
        sprite->setScale(box.width / natural.width, box.height / natural.height);
    }
    sprite->setPosition(at);
    parent->addChild(sprite);
}

}  // namespace

// ---- TabItem ------------------------------------------------------------------

TabItem::TabItem() = default;

TabItem* TabItem::create(int id, const std::string& title, eng::Size size, const std::string& normalPicture,
                         const std::string& selectedPicture, Callback callback) {
    // The new object is owned here until autorelease, so a failed set-up has to release it. On
    // success the caller must parent or retain it to keep it.
    auto* item = new TabItem();
    if (!item->initOptions(id, title, size, normalPicture, selectedPicture, std::move(callback))) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

TabItem* TabItem::create(const TabItem& other) {
    // The copy goes through the normal set-up, so it starts unselected and without a parent, even
    // when the other header is selected and on a strip.
    return create(other.id_, other.GetTitle(), other.contentSize(), other.normalPicture_,
                  other.selectedPicture_, other.callback_);
}

TabItem* TabItem::create(const TabItem* other) {
    if (!other) {
        eng::Log::warn(kTag, "cannot copy a missing tab header");
        return nullptr;
    }
    return create(*other);
}

bool TabItem::initOptions(int id, const std::string& title, eng::Size size, const std::string& normalPicture,
                          const std::string& selectedPicture, Callback callback) {
    if (!ImageView::init()) return false;
    callback_ = std::move(callback);
    id_ = id;
    itemSize_ = size;
    normalPicture_ = normalPicture;
    selectedPicture_ = selectedPicture;

    title_ = eng::Label::createWithSystemFont(title, kTitleFont, kTitleFontSize, eng::Size(),
                                              eng::TextHAlign::Center, eng::TextVAlign::Center);
    if (!title_) return false;
    title_->setColor(eng::Color3B::white());
    title_->setTextColor(eng::Color4B(255, 255, 255, 255));
    title_->setAnchor(eng::Vec2(0.5f, 0.5f));
    title_->setPosition(centreOf(picture()->boundingBox()));
    addChild(title_.get());

    setCascadeOpacity(true);
    // Must follow the size, the picture names and the title: it loads the normal picture, scales
    // the header from it and centres the title again.
    onUnSelect();
    setTouchEnabled(true);
    return true;
}

void TabItem::SetTitle(const std::string& text) {
    if (title_) title_->setString(text);
}

std::string TabItem::GetTitle() const {
    return title_ ? title_->string() : std::string();
}

void TabItem::onSelect() {
    selected_ = true;
    applyLook(selectedPicture_, eng::Color3B::black());
}

void TabItem::onUnSelect() {
    selected_ = false;
    applyLook(normalPicture_, eng::Color3B::white());
}

// The picture is loaded first because both the scale and the title's place are derived from it.
// With an item size of 200 x 47 and a 100 x 94 picture the scale becomes 2 and 0.5.
void TabItem::applyLook(const std::string& pictureName, eng::Color3B titleColour) {
    loadPicture(pictureName, eng::ui::PictureSource::File);
    const eng::Size renderer = pictureSize();
    // A missing picture (already in the missing assets) has no size to scale
    // from; the header keeps its scale rather than dividing by zero.
    if (renderer.width > 0 && renderer.height > 0) {
        setScale(itemSize_.width / renderer.width, itemSize_.height / renderer.height);
    }
    if (title_) {
        title_->setColor(titleColour);
        title_->setTextColor(eng::Color4B(titleColour, 255));
        title_->setPosition(centreOf(picture()->boundingBox()));
    }
    // Each change of look turns touch on again, so a caller that turned it off finds it on after
    // the next layout of a visible header.
    setTouchEnabled(true);
}

void TabItem::SetTabLabelSize(float size) {
    if (title_) title_->setFontSize(size);
}

float TabItem::GetTabLabelSize() const {
    return title_ ? title_->fontSize() : 0;
}

// Unlike the inherited setEnabled, which it calls, this one also changes the opacity.
void TabItem::SetEnabled(bool enabled) {
    setEnabled(enabled);
    setOpacity(enabled ? kEnabledOpacity : kDisabledOpacity);
}

// ---- TabView ------------------------------------------------------------------

TabView::TabView() = default;

TabView* TabView::create(eng::Size stripSize, eng::Size contentSize, int selectedId,
                         float distanceBetweenTabs, float tabMargin) {
    return eng::makeObject<TabView>(stripSize, contentSize, selectedId, distanceBetweenTabs, tabMargin);
}

bool TabView::init(eng::Size stripSize, eng::Size contentSize, int selectedId, float distanceBetweenTabs,
                   float tabMargin) {
    if (!Node::init()) return false;
    stripSize_ = stripSize;
    contentAreaSize_ = contentSize;
    distanceBetweenTabs_ = static_cast<int>(distanceBetweenTabs);
    currentSelectedId_ = selectedId;
    tabMargin_ = tabMargin;
    firstSelectionPending_ = true;

    addStretched(this, kBackgroundPicture, contentSize, eng::Vec2(0, 0));
    // The header bar lies on top of the content area.
    addStretched(this, kHeaderBarPicture, stripSize, eng::Vec2(0, contentSize.height));

    tabScrollView_ = eng::ui::ScrollView::create();
    // The margin is taken off both sides: a 600 wide strip with margin 20 leaves 560. Margins
    // wider than the strip give 0, not a negative width.
    const double viewWidth = static_cast<double>(stripSize.width) - 2.0 * static_cast<double>(tabMargin);
    tabScrollView_->setContentSize(eng::Size(static_cast<float>(std::max(0.0, viewWidth)), stripSize.height));
    tabScrollView_->setBounceEnabled(true);
    tabScrollView_->setClippingEnabled(true);
    tabScrollView_->setDirection(eng::ui::ScrollDirection::Horizontal);
    tabScrollView_->setAnchor(eng::Vec2(0, 0));
    tabScrollView_->setPosition(0, contentSize.height);
    addChild(tabScrollView_.get());

    contentNode_ = eng::Node::create();
    addChild(contentNode_.get());
    contentNode_->setAnchor(eng::Vec2(0.5f, 0.5f));
    contentNode_->setPosition(contentSize.width / 2, contentSize.height / 2);

    leftNormal_ = centerNormal_ = rightNormal_ = kNormalItemPicture;
    leftSelected_ = centerSelected_ = rightSelected_ = kSelectedItemPicture;

    // Needs the scroll view and the pane holder to exist, since it moves both. It replaces the x
    // of 0 and the centred holder position set above.
    SetTabMargin(tabMargin);
    SetDistanceBetweentabs(distanceBetweenTabs_);
    return true;
}

// With width 100, distance 1 and margin 20 a step is 100 * 0.9 + 1 = 91, so ranks 0, 1 and 2 stand
// at 20, 111 and 202. The headers to the left are taken to be as wide as this one, so the spacing
// is even only when the visible headers share a width.
float TabView::headerX(std::size_t rank, float itemWidth) const {
    const double step = static_cast<double>(itemWidth) * kHeaderStep + distanceBetweenTabs_;
    return static_cast<float>(static_cast<double>(rank) * step + static_cast<double>(tabMargin_));
}

// Called from addTab alone, so hiding or resizing a header later does not change the scroll range
// until another tab is added.
void TabView::resizeStrip() {
    float width = 0;
    for (const auto& tab : tabs_) {
        if (tab->isVisible()) width += tab->GetItemSize().width;
    }
    tabScrollView_->setInnerContainerSize(eng::Size(width, stripSize_.height));
    tabScrollView_->scrollToRight(kScrollSeconds, true);
}

void TabView::addTab(TabItem* item, eng::Node* content) {
    if (!item || !content) {
        eng::Log::warn(kTag, "addTab needs a header and a pane; nothing added");
        return;
    }
    // Both checks come before any change, so a refusal leaves the two lists the same length. They
    // also stop the same header or pane from being added twice.
    if (item->parent() || content->parent()) {
        eng::Log::warn(kTag, "addTab: the header or the pane already has a parent; nothing added");
        return;
    }
    item->setAnchor(eng::Vec2(0, 0));
    content->setAnchor(eng::Vec2(0, 0));
    content->setPosition(0, 0);
    // A first place that counts hidden headers too; the layout at the end of this method sets the
    // final one from the visible rank.
    item->setPosition(headerX(tabs_.size(), item->GetItemSize().width), 0);

    tabScrollView_->addChild(item);
    tabs_.emplace_back(item);
    contents_.emplace_back(content);
    contentNode_->addChild(content);

    resizeStrip();

    // Weak: a page may keep a header alive after its view is gone.
    eng::WeakRef<TabView> self(this);
    // A strong reference here would also make a ring, as the view holds the header and the header
    // holds this handler, and neither would be freed.
    item->setTouchCallback([self](eng::ui::Widget* sender, eng::ui::TouchEventType type) {
        if (TabView* view = self.get()) view->OnSelect(sender, type);
    });
    // Lays out with the current id, so adding a tab does not move the selection. If the new tab's
    // index is that id, its pane appears now.
    ResetAllTabsExceptSelected(currentSelectedId_, -1);
}

void TabView::addTab(const std::string& title, eng::Node* content, float width) {
    // The id is the count before the append, which is the index the tab is about to get. The
    // pictures named here are replaced by the strip's own pairs in the layout that addTab runs.
    TabItem* item = TabItem::create(static_cast<int>(tabs_.size()), title,
                                    eng::Size(width, stripSize_.height / kHeaderHeightDivisor),
                                    kSelectedItemPicture, kSelectedItemPicture, TabItem::Callback());
    if (!item) {
        eng::Log::warn(kTag, "could not make the header \"" + title + "\"");
        return;
    }
    addTab(item, content);
}

void TabView::ResetAllTabsExceptSelected(int selectedId, float width) {
    // A tab's callback runs in the middle of the walk and may change the
    // view; the walk finishes on what it started with.
    const eng::RefPtr<TabView> keepAlive(this);
    const std::vector<eng::RefPtr<TabItem>> tabs = tabs_;
    const std::vector<eng::RefPtr<eng::Node>> contents = contents_;

    // Place and picture pair follow the rank among visible headers, while selection follows the
    // list index. With tab 1 of four hidden this holds 0, 2, 3: tab 2 takes rank 1 and a middle
    // picture but is still selected by id 2.
    std::vector<std::size_t> visible;
    for (std::size_t k = 0; k < tabs.size(); ++k) {
        if (tabs[k]->isVisible()) visible.push_back(k);
    }
    // Every pane is hidden first and one is shown again in the walk. An id that is negative, past
    // the end or of a hidden header therefore leaves no pane showing.
    for (const auto& content : contents) content->setVisible(false);

    // Runs from the last visible header to the first. The test comes before the decrement, so the
    // unsigned rank stops after 0 and an empty list skips the body.
    for (std::size_t rank = visible.size(); rank-- > 0;) {
        const std::size_t k = visible[rank];
        TabItem* item = tabs[k].get();
        // Width and picture names must be set before onSelect or onUnSelect, which read them to
        // load and scale the picture.
        if (width != -1) item->SetItemSize(eng::Size(width, item->GetItemSize().height));

        // A single visible tab is the first one and takes the left pair.
        if (rank == 0) {
            item->SetTabHeaderImageNormal(leftNormal_);
            item->SetTabHeaderImageSelected(leftSelected_);
        } else if (rank + 1 == visible.size()) {
            item->SetTabHeaderImageNormal(rightNormal_);
            item->SetTabHeaderImageSelected(rightSelected_);
        } else {
            item->SetTabHeaderImageNormal(centerNormal_);
            item->SetTabHeaderImageSelected(centerSelected_);
        }
        item->setLocalZ(kHeaderZ);

        if (selectedId >= 0 && static_cast<std::size_t>(selectedId) == k) {
            item->onSelect();
            contents[k]->setVisible(true);
            item->setLocalZ(kSelectedHeaderZ);
            if (firstSelectionPending_) {
                // Cleared before the call, so a callback that causes another layout does not run
                // itself again from here. The callback is copied because it may replace the one
                // stored in the header.
                firstSelectionPending_ = false;
                const TabItem::Callback callback = item->GetCallBack();
                if (callback) callback();
            }
        } else {
            item->onUnSelect();
        }
        item->setPosition(headerX(rank, item->GetItemSize().width), 0);
    }
}

void TabView::OnSelect(eng::ui::Widget* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::Ended) return;
    auto* item = dynamic_cast<TabItem*>(sender);
    if (!item) return;
    OnSelectByItem(item);
}

void TabView::OnSelectByItem(TabItem* item) {
    if (!item) return;
    const eng::RefPtr<TabView> keepAlive(this);
    const eng::RefPtr<TabItem> keepItem(item);
    // The tab is found by the header's id, not by searching the list for the header, so an id that
    // differs from the index would show another pane.
    ResetAllTabsExceptSelected(item->GetId(), -1);
    const TabItem::Callback callback = item->GetCallBack();
    if (callback) callback();
    // Set after the callback, which therefore still reads the previous tab from
    // getCurrentSelectedtabId. Tapping the current tab runs its callback again.
    currentSelectedId_ = item->GetId();
}

// The first enabled tab is selected whichever id was passed: with tabs 0 and 1 enabled, enabling 2
// selects 0 and runs its callback. When none is enabled, no selection is made and the current id
// stays. A lone tab just has its pane shown or hidden, with no callback.
bool TabView::En_Dis_AbleTabById(int id, bool enable) {
    if (id < 0 || static_cast<std::size_t>(id) >= tabs_.size()) return false;
    const std::size_t k = static_cast<std::size_t>(id);
    tabs_[k]->setEnabled(enable);
    contents_[k]->setVisible(enable);
    if (tabs_.size() <= 1) return true;
    const std::vector<eng::RefPtr<TabItem>> tabs = tabs_;
    for (const auto& tab : tabs) {
        if (tab->isEnabled()) {
            OnSelectByItem(tab.get());
            break;
        }
    }
    return true;
}

// The pointers are borrowed: the view holds the references. Hidden headers are included, so
// positions match the ids.
std::vector<TabItem*> TabView::GetTabItems() const {
    std::vector<TabItem*> items;
    items.reserve(tabs_.size());
    for (const auto& tab : tabs_) items.push_back(tab.get());
    return items;
}

std::vector<eng::Node*> TabView::GetContents() const {
    std::vector<eng::Node*> nodes;
    nodes.reserve(contents_.size());
    for (const auto& content : contents_) nodes.push_back(content.get());
    return nodes;
}

// The strip moves at once, but the margin is also the offset of the first header inside it, and
// that part changes at the next layout. The strip's width is not worked out again.
void TabView::SetTabMargin(float margin) {
    tabMargin_ = margin;
    if (tabScrollView_) tabScrollView_->setPositionX(margin);
    if (contentNode_) contentNode_->setPosition(margin, margin);
}

// Headers already on the strip keep their pictures until the next layout, so call this before
// adding tabs or lay out again afterwards.
void TabView::SetMainTabImages() {
    SetLeftTabImageNormal("tabview/leftTabNormal_main.png");
    SetLeftTabImageSelected("tabview/leftTabSelected_main.png");
    SetCenterTabImageNormal("tabview/centerTabNormal_main.png");
    SetCenterTabImageSelected("tabview/centerTabSelected_main.png");
    SetRightTabImageNormal("tabview/rightTabNormal_main.png");
    SetRightTabImageSelected("tabview/rightTabSelected_main.png");
}
