// The tab strip of the multi-pane pages: which picture pair each header
// takes, where the overlapping headers sit, which pane shows, when the
// selection callbacks run, and what enabling and disabling a tab does.

#include "core/TabView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AssetSizes.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/ui/UiInjection.h"

namespace {

using eng::Size;
using eng::Vec2;

// The header pictures of the manifest are 250 x 60; these test pairs are
// other sizes so a test can tell which picture a header shows by its scale.
constexpr Size kHeaderPicture(250, 60);

// Compares two rectangles by corner and size to within 0.001 instead of exactly, because a picture
// stretched to a given size gets its width back as picture width times a float scale and may miss
// by a rounding step.
void expectNear(const eng::Rect& actual, const eng::Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-3f);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-3f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

// Gives each test a scene, a strip in a standard size and tabs whose callbacks count themselves. A
// test usually calls makeView, then useTestPairs if pictures matter, then addTabs, and reads back
// headers, panes and counts. The order matters: adding a tab already lays the strip out, picks
// pictures and may run the selected tab's callback.
class TabViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record of missing pictures is shared by the whole program, so it is emptied first;
        // otherwise a count of zero in one test would depend on the tests run before it.
        eng::MissingAssets::clear();
        for (const char* name : {"test/left_n.png", "test/left_s.png", "test/centre_n.png",
                                 "test/centre_s.png", "test/right_n.png", "test/right_s.png"}) {
            // A header 188 wide is scaled 188 / 200 = 0.94 from one of these pictures but 188 /
            // 250 = 0.752 from a manifest picture. The size must be known before a header asks for
            // the picture, or the header keeps scale 1.
            eng::AssetSizes::define(name, Size(200, 50));
        }
        scene = harness.pushEmptyScene();
        harness.stepFrames(1);
    }

    // The strip most pages use: 800 wide, 80 high, over a 800 x 400 pane,
    // one unit between headers and a margin of 20.
    TabView* makeView(int selectedId = 0, float distance = 1, float margin = 20) {
        TabView* view = TabView::create(Size(800, 80), Size(800, 400), selectedId, distance, margin);
        scene->addChild(view);
        return view;
    }

    // Gives left, centre and right a normal and a selected picture each, so a picture name alone
    // tells both the rank of a header and its state. Call it before addTabs, so that the layouts
    // made while adding already use these names.
    void useTestPairs(TabView* view) {
        view->SetLeftTabImageNormal("test/left_n.png");
        view->SetLeftTabImageSelected("test/left_s.png");
        view->SetCenterTabImageNormal("test/centre_n.png");
        view->SetCenterTabImageSelected("test/centre_s.png");
        view->SetRightTabImageNormal("test/right_n.png");
        view->SetRightTabImageSelected("test/right_s.png");
    }

    // Tabs with ids 0..n-1, each counting its callback runs.
    std::vector<TabItem*> addTabs(TabView* view, int n, float width = 188) {
        std::vector<TabItem*> items;
        // The counters are sized before the first tab is added, since addTab can run the selected
        // tab's callback at once and that callback indexes this vector.
        calls.assign(static_cast<std::size_t>(n), 0);
        for (int id = 0; id < n; ++id) {
            // The height of 47 is close to what the view picks for a tab made from a title, 80 /
            // 1.7 = 47.06.
            TabItem* item = TabItem::create(id, "tab " + std::to_string(id), Size(width, 47),
                                            TabView::kNormalItemPicture, TabView::kSelectedItemPicture,
                                            [this, id] { ++calls[static_cast<std::size_t>(id)]; });
            view->addTab(item, eng::Node::create());
            items.push_back(item);
        }
        return items;
    }

    // Lists the visibility of the panes in the order their tabs were added, so one comparison
    // shows both that the right pane is open and that the others are closed.
    static std::vector<bool> panesShown(TabView* view) {
        std::vector<bool> shown;
        for (eng::Node* pane : view->GetContents()) shown.push_back(pane->isVisible());
        return shown;
    }

    eng::testing::Harness harness;
    eng::Scene* scene = nullptr;
    // One counter per tab id, written by the callbacks through the captured fixture. A test that
    // adds further tabs by hand has to avoid indexing past its end.
    std::vector<int> calls;
};

TEST_F(TabViewTest, BuildsTheBackgroundHeaderBarStripAndPaneHolder) {
    TabView* view = makeView(0, 1.9f, 20);

    // The distance is truncated to whole units.
    EXPECT_EQ(view->GetDistanceBetweentabs(), 1);
    EXPECT_EQ(view->GetTabMargin(), 20);
    EXPECT_EQ(view->getCurrentSelectedtabId(), 0);

    // The first two children are then read by index, so this stops the test before it could reach
    // past the end. The order is also the drawing order, with the background beneath the rest.
    ASSERT_GE(view->childCount(), 4u);
    auto* background = dynamic_cast<eng::Sprite*>(view->children()[0]);
    auto* header = dynamic_cast<eng::Sprite*>(view->children()[1]);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(background->pictureName(), "tabview/background.png");
    expectNear(background->boundingBox(), eng::Rect(0, 0, 800, 400));
    EXPECT_EQ(header->pictureName(), "tabview/header.png");
    // The bar starts at y 400, the top edge of the 400 high pane, so the full view is 800 x 480.
    expectNear(header->boundingBox(), eng::Rect(0, 400, 800, 80));

    eng::ui::ScrollView* strip = view->GetTabScrollView();
    // The margin is taken off at both ends: 800 - 2 * 20 = 760, and the strip then starts at x 20.
    EXPECT_EQ(strip->viewSize(), Size(760, 80));
    EXPECT_EQ(strip->position(), Vec2(20, 400));
    EXPECT_EQ(strip->direction(), eng::ui::ScrollDirection::Horizontal);
    EXPECT_TRUE(strip->isBounceEnabled());
    EXPECT_TRUE(strip->isClippingEnabled());
    EXPECT_EQ(view->GetContentNode()->position(), Vec2(20, 20));

    EXPECT_EQ(view->GetLeftTabImageNormal(), "tabview/NormalItem.png");
    EXPECT_EQ(view->GetCenterTabImageNormal(), "tabview/NormalItem.png");
    EXPECT_EQ(view->GetRightTabImageNormal(), "tabview/NormalItem.png");
    EXPECT_EQ(view->GetLeftTabImageSelected(), "tabview/SelectedItem.png");
    EXPECT_EQ(view->GetCenterTabImageSelected(), "tabview/SelectedItem.png");
    EXPECT_EQ(view->GetRightTabImageSelected(), "tabview/SelectedItem.png");
    // Shows that the default background, bar and header pictures are all known, since a lookup
    // that failed would have been recorded.
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

TEST_F(TabViewTest, OverlappingHeadersStepByNineTenthsOfTheirWidthPlusTheDistance) {
    TabView* view = makeView();
    // Five tabs are needed to overflow the strip: 5 * 188 = 940 is more than its 760, while four
    // would come to 752 and leave nothing to scroll.
    std::vector<TabItem*> items = addTabs(view, 5, 188);

    // The step is 188 * 0.9 + 1 = 170.2, counted from the margin of 20. Tab 2 therefore stands at
    // 20 + 2 * 170.2 = 360.4, and each header lies under or over a tenth of its neighbour, less
    // the one unit of distance.
    const float expected[] = {20, 190.2f, 360.4f, 530.6f};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(items[k]->positionX(), expected[k]) << "tab " << k;
        EXPECT_EQ(items[k]->positionY(), 0);
        EXPECT_EQ(items[k]->anchor(), Vec2(0, 0));
    }
    // Each header is scaled from its picture to its item size.
    EXPECT_FLOAT_EQ(items[1]->scaleX(), 188 / kHeaderPicture.width);
    EXPECT_FLOAT_EQ(items[1]->scaleY(), 47 / kHeaderPicture.height);
    // The strip's content is as wide as the headers together, and the strip
    // rolls to its right end over a second.
    eng::ui::ScrollView* strip = view->GetTabScrollView();
    // The content width adds up full header widths and ignores the overlap: the fifth header ends
    // at 700.8 + 188 = 888.8, but the content is 940 wide.
    EXPECT_EQ(strip->innerContainerSize(), Size(5 * 188, 80));
    EXPECT_TRUE(strip->isAutoScrolling());
    harness.stepSeconds(1.0);
    // At the right end the content is shifted left by what does not fit, 760 - 940 = -180.
    EXPECT_EQ(strip->innerContainerPosition(), Vec2(760 - 5 * 188, 0));
}

TEST_F(TabViewTest, FirstMiddleAndLastVisibleHeadersTakeTheirOwnPicturePairs) {
    TabView* view = makeView();
    useTestPairs(view);
    // With three tabs each rank occurs once: tab 0 is first, tab 1 is in the middle and tab 2 is
    // last.
    std::vector<TabItem*> items = addTabs(view, 3);

    // Tab 0 is selected, so it shows the selected picture of its pair.
    EXPECT_EQ(items[0]->pictureName(), "test/left_s.png");
    EXPECT_EQ(items[1]->pictureName(), "test/centre_n.png");
    EXPECT_EQ(items[2]->pictureName(), "test/right_n.png");

    // Hidden headers drop out of the ranking and the re-layout closes the gap.
    items[1]->setVisible(false);
    // Hiding a header does not by itself move the others here; the re-layout does. The first
    // argument is the id of the selected tab, and -1 as the width leaves the headers at the width
    // they have.
    view->ResetAllTabsExceptSelected(0, -1);
    EXPECT_EQ(items[0]->pictureName(), "test/left_s.png");
    EXPECT_EQ(items[2]->pictureName(), "test/right_n.png");
    // Tab 2 is now the second visible header, so it takes the place one step in, 20 + 170.2, which
    // tab 1 had before.
    EXPECT_FLOAT_EQ(items[2]->positionX(), 190.2f);

    // A single visible header is the first one.
    items[0]->setVisible(false);
    view->ResetAllTabsExceptSelected(0, -1);
    // Being first wins over being last when one header is both. It shows the normal picture
    // because the selected id is still 0, although that header is hidden.
    EXPECT_EQ(items[2]->pictureName(), "test/left_n.png");
    EXPECT_FLOAT_EQ(items[2]->positionX(), 20);
    // The hidden selected tab keeps its pane hidden too.
    EXPECT_EQ(panesShown(view), (std::vector<bool>{false, false, false}));
}

TEST_F(TabViewTest, TheSelectedHeaderLooksSelectedAndCoversItsNeighbours) {
    // The selected id is given before any tab exists; the tab that is later added with id 1 picks
    // it up.
    TabView* view = makeView(1);
    std::vector<TabItem*> items = addTabs(view, 3);

    EXPECT_TRUE(items[1]->IsSelected());
    // Neighbouring headers overlap, so the selected one needs a higher z than the rest to be drawn
    // whole.
    EXPECT_EQ(items[1]->localZ(), TabView::kSelectedHeaderZ);
    // The title's tint and its text colour are separate values, and both have to turn black for
    // the selected header.
    EXPECT_EQ(items[1]->GetTitleLabel()->color(), eng::Color3B::black());
    EXPECT_EQ(items[1]->GetTitleLabel()->textColor(), eng::Color4B(0, 0, 0, 255));
    for (std::size_t k : {0u, 2u}) {
        EXPECT_FALSE(items[k]->IsSelected());
        EXPECT_EQ(items[k]->localZ(), TabView::kHeaderZ);
        EXPECT_EQ(items[k]->GetTitleLabel()->color(), eng::Color3B::white());
        EXPECT_EQ(items[k]->pictureName(), "tabview/NormalItem.png");
    }
    EXPECT_EQ(panesShown(view), (std::vector<bool>{false, true, false}));
}

TEST_F(TabViewTest, TheSelectedTabsCallbackRunsOnceWhenItIsFirstLaidOut) {
    TabView* view = makeView(0);
    addTabs(view, 1);
    EXPECT_EQ(calls, (std::vector<int>{1}));

    // Adding more tabs lays tab 0 out again, but its callback has run.
    TabItem* second = TabItem::create(1, "second", Size(188, 47), TabView::kNormalItemPicture,
                                      TabView::kSelectedItemPicture, [this] { calls.push_back(99); });
    view->addTab(second, eng::Node::create());
    view->ResetAllTabsExceptSelected(0, -1);
    EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST_F(TabViewTest, ATapOnAHeaderSelectsItsTabAndRunsItsCallback) {
    TabView* view = makeView();
    std::vector<TabItem*> items = addTabs(view, 3);
    harness.stepSeconds(1.1);  // the strip's scroll to its right end settles

    ASSERT_TRUE(eng::ui::tapWidget(items[2]));
    EXPECT_EQ(view->getCurrentSelectedtabId(), 2);
    // Tab 0 has its 1 from being laid out as the selected tab, and tab 2 has its 1 from the tap.
    EXPECT_EQ(calls, (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(items[2]->IsSelected());
    EXPECT_FALSE(items[0]->IsSelected());
    EXPECT_EQ(panesShown(view), (std::vector<bool>{false, false, true}));

    // Selecting from code does the same without a touch.
    view->OnSelectByItem(items[0]);
    EXPECT_EQ(view->getCurrentSelectedtabId(), 0);
    // Selecting a tab explicitly runs its callback again, so tab 0 goes from 1 to 2. The run-once
    // rule holds for repeated layouts, not for selections.
    EXPECT_EQ(calls, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(panesShown(view), (std::vector<bool>{true, false, false}));
}

// Calls the touch handler directly to reach cases that a simulated tap would not give: touches
// that have not ended, a sender that is no tab header, and no sender at all. The handler must
// check the sender's type before using it as a tab.
TEST_F(TabViewTest, OnlyACompletedTapOfAHeaderSelects) {
    TabView* view = makeView();
    std::vector<TabItem*> items = addTabs(view, 2);

    view->OnSelect(items[1], eng::ui::TouchEventType::Began);
    view->OnSelect(items[1], eng::ui::TouchEventType::Cancelled);
    view->OnSelect(eng::ui::Widget::create(), eng::ui::TouchEventType::Ended);
    view->OnSelect(nullptr, eng::ui::TouchEventType::Ended);
    EXPECT_EQ(view->getCurrentSelectedtabId(), 0);
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));
}

TEST_F(TabViewTest, ALaidOutWidthResizesEveryVisibleHeader) {
    TabView* view = makeView();
    std::vector<TabItem*> items = addTabs(view, 4, 212.5f);

    // The war page hides a header and widens the rest so three fill the strip
    // as four did.
    items[1]->setVisible(false);
    // Four headers of 212.5 make 850, and shared by three that is 283.33 each.
    const float wider = 212.5f * 4 / 3;
    view->ResetAllTabsExceptSelected(0, wider);
    for (std::size_t k : {0u, 2u, 3u}) {
        EXPECT_FLOAT_EQ(items[k]->GetItemSize().width, wider);
        EXPECT_FLOAT_EQ(items[k]->scaleX(), wider / kHeaderPicture.width);
    }
    // Tab 3 is the third visible header, so it is two steps in: 283.33 * 0.9 + 1 = 256, and 2 *
    // 256 + 20 = 532. The expected value is worked out in double and then narrowed.
    EXPECT_FLOAT_EQ(items[3]->positionX(), static_cast<float>(2 * (wider * 0.9 + 1) + 20));
    // The hidden header keeps its old size and place.
    EXPECT_FLOAT_EQ(items[1]->GetItemSize().width, 212.5f);
}

TEST_F(TabViewTest, EnablingAndDisablingTabs) {
    TabView* view = makeView();
    std::vector<TabItem*> items = addTabs(view, 4);

    struct Case {
        int id;
        bool enable;
        bool answer;
    };
    // Ids with no tab change nothing.
    for (const Case& c : {Case{5, true, false}, Case{4, false, false}, Case{-1, false, false}}) {
        EXPECT_EQ(view->En_Dis_AbleTabById(c.id, c.enable), c.answer) << c.id;
    }
    EXPECT_EQ(view->getCurrentSelectedtabId(), 0);
    for (TabItem* item : items) EXPECT_TRUE(item->isEnabled());

    // Disabling the selected tab moves the selection to the first enabled one
    // and hides its pane; the engine's switch leaves the opacity alone.
    EXPECT_TRUE(view->En_Dis_AbleTabById(0, false));
    EXPECT_FALSE(items[0]->isEnabled());
    // Contrast this with the header's own SetEnabled, which dims it; switching a tab through the
    // view changes the enabled state without that.
    EXPECT_EQ(items[0]->opacity(), 255);
    EXPECT_EQ(view->getCurrentSelectedtabId(), 1);
    EXPECT_EQ(panesShown(view), (std::vector<bool>{false, true, false, false}));
}

TEST_F(TabViewTest, DisablingTheSelectedTabOfTwoSelectsTheOther) {
    TabView* view = makeView();
    std::vector<TabItem*> items = addTabs(view, 2);

    EXPECT_TRUE(view->En_Dis_AbleTabById(0, false));
    EXPECT_EQ(view->getCurrentSelectedtabId(), 1);
    // Tab 1 becomes selected through the switch and its callback runs, just as it would after a
    // tap. Tab 0 keeps the one run from its first layout.
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(panesShown(view), (std::vector<bool>{false, true}));

    // Enabling it again selects it, being first.
    EXPECT_TRUE(view->En_Dis_AbleTabById(0, true));
    EXPECT_EQ(view->getCurrentSelectedtabId(), 0);
}

// With no other tab to take over the selection, the call still succeeds because the id exists. The
// pane closes and no callback runs, so the count stays at the 1 from the first layout.
TEST_F(TabViewTest, ASingleTabIsOnlySwitched) {
    TabView* view = makeView();
    addTabs(view, 1);
    EXPECT_TRUE(view->En_Dis_AbleTabById(0, false));
    EXPECT_EQ(panesShown(view), (std::vector<bool>{false}));
    EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST_F(TabViewTest, ADisabledHeaderIsDimmedAndTakesNoTap) {
    TabView* view = makeView();
    std::vector<TabItem*> items = addTabs(view, 2);
    // Lets the strip's one-second scroll finish, so that the tap lands on a header that is
    // standing still.
    harness.stepSeconds(1.1);

    items[1]->SetEnabled(false);
    EXPECT_EQ(items[1]->opacity(), TabItem::kDisabledOpacity);
    // The tap helper reports whether the widget took the tap, which separates a header that
    // refuses touches from one that takes them and fails to select.
    EXPECT_FALSE(eng::ui::tapWidget(items[1]));
    EXPECT_EQ(view->getCurrentSelectedtabId(), 0);

    items[1]->SetEnabled(true);
    EXPECT_EQ(items[1]->opacity(), TabItem::kEnabledOpacity);
    EXPECT_TRUE(eng::ui::tapWidget(items[1]));
    EXPECT_EQ(view->getCurrentSelectedtabId(), 1);
}

// The id comes from the number of tabs already present, 2 here, which continues the ids 0 and 1.
// The height is derived from the strip, 80 / 1.7 = 47.06, and no callback is set, so code that
// runs callbacks has to allow for an empty one.
TEST_F(TabViewTest, AddingByTitleMakesAHeaderNumberedByItsPlace) {
    TabView* view = makeView();
    addTabs(view, 2);
    view->addTab("third", eng::Node::create(), 300);

    std::vector<TabItem*> items = view->GetTabItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2]->GetId(), 2);
    EXPECT_EQ(items[2]->GetTitle(), "third");
    EXPECT_FLOAT_EQ(items[2]->GetItemSize().width, 300);
    EXPECT_FLOAT_EQ(items[2]->GetItemSize().height, 80 / 1.7f);
    EXPECT_FALSE(items[2]->GetCallBack());
}

// Tries no header, no pane, and a header that the view already holds. Headers and panes are
// matched by place, so a refusal must leave both lists at the same length.
TEST_F(TabViewTest, BadTabsAreRefusedWithoutChangingTheView) {
    TabView* view = makeView();
    addTabs(view, 1);
    // Created after the good tab is added, so the message it finds comes from the refusals.
    eng::LogCapture log;
    view->addTab(nullptr, eng::Node::create());
    view->addTab(TabItem::create(1, "x", Size(100, 40), "a.png", "b.png", nullptr), nullptr);
    // A header that is already on another strip.
    view->addTab(view->GetTabItems()[0], eng::Node::create());
    EXPECT_EQ(view->GetTabItems().size(), 1u);
    EXPECT_EQ(view->GetContents().size(), 1u);
    EXPECT_TRUE(log.contains("tab view"));
}

// A scale is item size over picture size, which cannot be worked out for a picture of unknown
// size. The header is still created, stays at scale 1, and the name goes into the record of
// missing pictures.
TEST_F(TabViewTest, AHeaderWithAMissingPictureKeepsItsScale) {
    TabItem* item = TabItem::create(0, "lost", Size(188, 47), "no/such.png", "no/such_either.png", nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->scaleX(), 1);
    EXPECT_EQ(item->scaleY(), 1);
    EXPECT_TRUE(eng::MissingAssets::contains("no/such.png"));
    // Selecting switches to the other picture of the pair, which is unknown as well, so the scale
    // must survive that change too.
    item->onSelect();
    EXPECT_EQ(item->scaleX(), 1);
    EXPECT_TRUE(eng::MissingAssets::contains("no/such_either.png"));
}

TEST_F(TabViewTest, AHeaderStartsUnselectedWithAWhiteCentredTitle) {
    TabItem* item = TabItem::create(3, "Shop", Size(188, 47), TabView::kNormalItemPicture,
                                    TabView::kSelectedItemPicture, nullptr);
    eng::Label* title = item->GetTitleLabel();
    EXPECT_EQ(title->string(), "Shop");
    EXPECT_EQ(title->fontName(), "fonts/BadabomBBFixed.ttf");
    EXPECT_EQ(title->fontSize(), 60);
    EXPECT_EQ(title->color(), eng::Color3B::white());
    EXPECT_EQ(title->textColor(), eng::Color4B(255, 255, 255, 255));
    // The title is centred in the unscaled picture, at 125, 30, and not at half the item size,
    // which would be 94, 23.5. The header's own scale then brings it to the middle.
    EXPECT_EQ(title->position(), Vec2(kHeaderPicture.width / 2, kHeaderPicture.height / 2));
    EXPECT_FALSE(item->IsSelected());
    EXPECT_TRUE(item->isTouchEnabled());
    // Without cascading, dimming a disabled header would leave its title at full strength.
    EXPECT_TRUE(item->cascadesOpacity());

    item->SetTabLabelSize(80);
    EXPECT_EQ(item->GetTabLabelSize(), 80);
    item->SetTitle("Gems");
    EXPECT_EQ(item->GetTitle(), "Gems");
}

TEST_F(TabViewTest, ACopiedHeaderCarriesTheOriginalsValues) {
    int runs = 0;
    TabItem* original =
        TabItem::create(2, "Chat", Size(188, 47), "test/left_n.png", "test/left_s.png", [&runs] { ++runs; });
    TabItem* copy = TabItem::create(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), 2);
    EXPECT_EQ(copy->GetTitle(), "Chat");
    // The copy takes its item size from the original's content size, so that is what it is
    // compared with.
    EXPECT_EQ(copy->GetItemSize(), original->contentSize());
    EXPECT_EQ(copy->GetTabHeaderImageNormal(), "test/left_n.png");
    EXPECT_EQ(copy->GetTabHeaderImageSelected(), "test/left_s.png");
    // The copied callback still refers to the same local counter, so running it through the copy
    // shows up in the original's count.
    copy->GetCallBack()();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(TabItem::create(static_cast<const TabItem*>(nullptr)), nullptr);
}

}  // namespace
