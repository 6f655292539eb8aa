/*
 * Builds the end-of-battle page from a layout file, replaces its placeholder labels with counting
 * ones and reveals everything through timed animations. The open page lives in static members:
 * Show tears down the previous page, then stores the new container, button and return callback,
 * and a scene change runs the same teardown. Stars and winnings follow one sequence run on the
 * container, while the layout, the button and the tiles of lost soldiers run their own actions
 * beside it. Pressing the button hands control to the stored callback, at most once per Show.
 */
#include "combat/WinPage.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/Weapon.h"
#include "combat/ISoldier.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "core/ScoreLabel.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"

namespace {

constexpr const char* kTag = "winpage";
constexpr const char* kCounterFont = "fonts/BitmapBerlinB.fnt";
constexpr const char* kButtonFont = "fonts/BerlinBFixed.ttf";
// Tag of the page's BeforeSceneChange listener, so a second page does not
// add a second one.
constexpr int kSceneChangeTag = 4106;

// The lost soldiers by kind ("weapon_unit"), kinds in the order first met.
std::vector<std::pair<std::string, int>> lostByKind() {
    std::vector<std::pair<std::string, int>> kinds;
    for (Unit* unit : UnitManager::units) {
        auto* soldier = dynamic_cast<ISoldier*>(unit);
        // Only deployed soldiers with no health left count as lost. Units that are not soldiers
        // fail the cast and are skipped.
        if (!soldier || !soldier->deployed || soldier->GetCurrentHealth() > 0) continue;
        Weapon* weapon = soldier->getWeapon();
        // A soldier without a weapon is filed under "pistol", so he shares a group with those who
        // carry a weapon of that type.
        const std::string key = (weapon ? weapon->type : std::string("pistol")) + "_" + soldier->type;
        bool found = false;
        // A linear search in a vector keeps the order of first meeting, which a sorted map would
        // lose: rifle_male, pistol_male, rifle_male gives rifle_male 2, then pistol_male 1.
        for (auto& [kind, count] : kinds)
            if (kind == key) {
                ++count;
                found = true;
            }
        if (!found) kinds.emplace_back(key, 1);
    }
    return kinds;
}

// The kind's own icon ("rifle_male_icon.png"); a kind the sheet has no
// picture of (a weapon carried by a unit type the table does not give it)
// shows the weapon's own icon ("uzi_icon.png").
std::string lostIconOf(const std::string& kind) {
    const std::string own = kind + "_icon.png";
    if (eng::SpriteFrameCache::find(own)) return own;
    // Cutting at the last underscore keeps a weapon name that has underscores of its own whole, as
    // long as the unit type has none. The result is not looked up in the sheet.
    return kind.substr(0, kind.rfind('_')) + "_icon.png";
}

// Puts a ScoreLabel where the layout has a placeholder and returns it transparent, for Show to
// fade in. Without a placeholder the label is still added, at its default position. Null means the
// label could not be created, and Show leaves such a label out of its animations.
ScoreLabel* countingLabel(eng::ui::Widget* layout, const char* placeholderName) {
    eng::ui::Widget* placeholder = eng::ui::LayoutReader::find(layout, placeholderName);
    ScoreLabel* label = ScoreLabel::create("", kCounterFont, 0, eng::TextHAlign::Center, eng::Vec2());
    if (!label) return nullptr;
    label->setName(placeholderName);
    if (placeholder) {
        label->setPosition(placeholder->position());
        placeholder->setVisible(false);
        // The new label has taken over the placeholder's name, so the old widget gets another one
        // ("_labelMoneyPlace") and a lookup by name has a single match.
        placeholder->setName(std::string(placeholderName) + "Place");
    }
    label->setScale(4);
    label->setAnchor(eng::Vec2(0.5f, 0.6f));
    layout->addChild(label);
    label->setString("0");
    label->setScore(0);
    label->setOpacity(0);
    return label;
}

}  // namespace

void WinPage::Show(SceneManager* world, int stars, int money, int oil, float percent, int respect,
                   std::function<void()> onReturn) {
    HHelper::_map_text_to_label.clear();
    DestroyPage();
    EventManager::CleanByTag(EventManager::BeforeSceneChange, kSceneChangeTag);
    EventManager::ListenByTag(
        EventManager::BeforeSceneChange, [](IArg*) { DestroyPage(); }, kSceneChangeTag);
    // A press on an earlier page leaves this false, so each Show has to arm it again.
    _canReturn = true;
    onReturn_ = std::move(onReturn);
    // DestroyPage has already cleared both references, so after this return the two getters give
    // null.
    if (!world || !world->infoLayer) return;

    const eng::Size visible = eng::Director::instance().visibleSize();
    eng::Node* container = eng::Node::create();
    container->setAnchor(eng::Vec2(0.5f, 0.5f));
    container->setContentSize(visible);
    container->setPosition(visible.width / 2, visible.height / 2);
    world->infoLayer->addChild(container);
    // Stored before the layout is read, so DestroyPage can remove the container even when the
    // layout fails to load.
    _mainContainer = container;

    if (eng::Sprite* backdrop = eng::Sprite::createWithFrameName("transparent_layer.png")) {
        const eng::Size own = backdrop->contentSize();
        // Stretches the picture over the whole visible area, each axis by its own factor: a 100
        // wide frame on a 1000 wide view is scaled by 10. An empty frame is left alone, as it
        // would mean a division by zero.
        if (own.width > 0 && own.height > 0)
            backdrop->setScale(visible.width / own.width, visible.height / own.height);
        backdrop->setAnchor(eng::Vec2(0, 0));
        backdrop->setPosition(0, 0);
        container->addChild(backdrop, 0);
    }

    eng::ui::Widget* layout = eng::ui::LayoutReader::read(kLayout);
    if (!layout) {
        // No page to show: the player still has to get home.
        eng::Log::error(kTag, std::string("the layout \"") + kLayout + "\" could not be read");
        return;
    }
    layout->setName("page");
    layout->setPosition(visible.width / 2, visible.height / 2);
    container->addChild(layout);

    ScoreLabel* moneyLabel = countingLabel(layout, "_labelMoney");
    ScoreLabel* oilLabel = countingLabel(layout, "_labelOil");
    ScoreLabel* respectLabel = countingLabel(layout, "_labelRespect");

    if (auto* result = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(layout, "_imgResult"))
        result->loadPicture(stars > 0 ? "menu/victory.png" : "menu/defeat.png");

    auto* button = eng::ui::LayoutReader::findAs<eng::ui::Button>(layout, "_btnReturn");
    if (button) {
        _returnBtn = button;
        button->setTitleText("");
        if (auto* ok = eng::ui::LayoutReader::findAs<eng::ui::Text>(button, "_labelOkBtn")) {
            ok->setPosition(100, 65);
            ok->setFontName(kButtonFont);
            ok->setFontSize(40);
            HHelper::SetText(ok, Lang::getString("home"), eng::Color4B(0, 0, 0, 255));
        }
        button->setOpacity(0);
        button->setScale(0.0001f);
        button->setTouchCallback([](eng::ui::Widget*, eng::ui::TouchEventType type) {
            // Acts only when the touch ends. The flag drops before the action runs, so a second
            // tap finds it false and does nothing until the next Show.
            if (type != eng::ui::TouchEventType::Ended || !_canReturn) return;
            _canReturn = false;
            // The callback leaves the scene, which frees this button: run a
            // copy, never the member itself.
            std::function<void()> action = onReturn_;
            if (action) action();
        });
        // The steps run one after the other: the button fades in for 1.5 seconds while still
        // shrunk to almost nothing, and only then springs up to its size over another 1.5.
        button->runAction(eng::Sequence::create(
            {eng::FadeIn::create(1.5), eng::EaseElasticOut::create(eng::ScaleTo::create(1.5, 1.7f))}));
    } else {
        eng::Log::error(kTag, "the page has no return button");
    }

    std::vector<eng::Sprite*> starImages;
    const char* places[3] = {"_imgStar01", "_imgStar02", "_imgStar03"};
    // Draws at most three stars, so 5 gives three and 0 or less gives none.
    for (int k = 1; k <= 3 && k <= stars; ++k) {
        eng::Sprite* star = eng::Sprite::createWithFrameName("star_on.png");
        if (!star) continue;
        star->setName(std::string("star") + std::to_string(k));
        star->setAnchor(eng::Vec2(0.5f, 0.5f));
        if (eng::ui::Widget* place = eng::ui::LayoutReader::find(layout, places[k - 1]))
            star->setPosition(place->position());
        // Starts hugely enlarged and transparent. The sequence below shrinks it to 1.5 as it fades
        // in, which makes it look as if it drops onto the page.
        star->setScale(30);
        star->setOpacity(0);
        layout->addChild(star);
        starImages.push_back(star);
    }

    auto* destruction = eng::ui::LayoutReader::findAs<eng::ui::Text>(layout, "_labelDestruction");
    // The cast cuts the fraction off instead of rounding, so 87.9 reads "87 %".
    if (destruction) HHelper::SetText(destruction, std::to_string(static_cast<int>(percent)) + " %");
    eng::Node* destructionShown = HHelper::GetNodeByText(destruction);

    // The choreography: the page settles, the stars land one by one, then
    // the winnings count up.
    std::vector<eng::Action*> show;
    show.push_back(eng::Delay::create(0.1));
    // The queued steps run later, so they capture counted references and not bare pointers.
    eng::RefPtr<eng::ui::Widget> page(layout);
    // A call step only starts its action and ends at once, so the delays alone set the beat. The
    // first star lands from 0.9 seconds, the second from 1.1, the third from 1.5, the labels fade
    // in at 2.1 and the counting starts at 2.4, while this rotation is still running.
    show.push_back(eng::Call::create(
        [page] { page->runAction(eng::EaseElasticOut::create(eng::RotateTo::create(3, 0), 0.3f)); }));
    show.push_back(eng::Delay::create(0.8));
    const double gaps[3] = {0.2, 0.4, 0.6};
    for (int k = 0; k < 3; ++k) {
        if (k < static_cast<int>(starImages.size())) {
            eng::RefPtr<eng::Sprite> star(starImages[static_cast<std::size_t>(k)]);
            show.push_back(eng::Call::create([star] {
                star->runAction(
                    eng::Parallel::create({eng::FadeIn::create(0.5), eng::ScaleTo::create(0.5, 1.5f)}));
            }));
        }
        // The gap is added even when there is no star for it, so the winnings appear at the same
        // moment on a defeat as with three stars.
        show.push_back(eng::Delay::create(gaps[k]));
    }
    std::vector<eng::RefPtr<eng::Node>> counters;
    for (eng::Node* node : {static_cast<eng::Node*>(moneyLabel), static_cast<eng::Node*>(oilLabel),
                            static_cast<eng::Node*>(respectLabel)})
        if (node) counters.emplace_back(node);
    eng::RefPtr<eng::Node> destructionNode(destructionShown);
    show.push_back(eng::Call::create([counters, destructionNode] {
        for (const auto& node : counters) node->runAction(eng::FadeIn::create(1));
        if (destructionNode) destructionNode->runAction(eng::FadeIn::create(1));
    }));
    show.push_back(eng::Delay::create(0.3));
    eng::RefPtr<ScoreLabel> m(moneyLabel), o(oilLabel), r(respectLabel);
    show.push_back(eng::Call::create([m, o, r, money, oil, respect] {
        const std::pair<ScoreLabel*, int> targets[3] = {{m.get(), money}, {o.get(), oil}, {r.get(), respect}};
        for (const auto& [label, value] : targets) {
            if (!label) continue;
            label->setVisible(true);
            label->runAction(eng::FadeIn::create(1));
            label->setScore(value);
        }
    }));
    container->runAction(eng::Sequence::create(show));

    const auto kinds = lostByKind();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        eng::ui::Widget* tile = eng::ui::LayoutReader::read(kUnitTileLayout);
        // The same layout serves every tile, so the first failure ends the loop. The page itself
        // still opens.
        if (!tile) break;
        tile->setName("lost_" + kinds[i].first);
        if (auto* count = eng::ui::LayoutReader::findAs<eng::ui::Text>(tile, "_labelCount"))
            count->setString(std::to_string(kinds[i].second));
        if (auto* image = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(tile, "_img"))
            image->loadPicture(lostIconOf(kinds[i].first), eng::ui::PictureSource::Frame);
        const int n = static_cast<int>(i);
        tile->setAnchor(eng::Vec2(0.5f, 0.5f));
        tile->setScale(0.0001f);
        // Four tiles share a row, at x -230, -80, 70 and 220. The fifth (n = 4) wraps back to x
        // -230 and moves down from y -440 to -600.
        tile->setPosition(static_cast<float>((n % kTilesPerRow) * 150 - 230),
                          static_cast<float>((n / kTilesPerRow) * -160 - 440));
        layout->addChild(tile);
        // Tiles pop up in turn, 0.2 seconds apart: the first after 1 second, the sixth after 2.
        tile->runAction(eng::Sequence::create(
            {eng::Delay::create(n * 0.2 + 1), eng::EaseElasticOut::create(eng::ScaleTo::create(1, 3))}));
    }

    // The whole layout ends at scale 0.3, which multiplies the scales of its children. That is why
    // those look so large: a tile at 3 shows at 0.9, a star at 1.5 shows at 0.45.
    layout->setScale(0.0001f);
    layout->runAction(eng::EaseElasticOut::create(eng::ScaleTo::create(2, 0.3f)));
}

eng::ui::Button* WinPage::GetReturnButton() {
    return _returnBtn.get();
}

eng::Node* WinPage::GetContainer() {
    return _mainContainer.get();
}

// With no page open both references read as null and nothing is removed. The return callback is
// kept here; the next Show replaces it.
void WinPage::DestroyPage() {
    // The button lives in the container: removing the container may free
    // it, so it is looked up again afterwards.
    if (eng::Node* container = _mainContainer.get()) container->removeFromParent();
    if (eng::ui::Button* button = _returnBtn.get()) button->removeFromParent();
    _mainContainer = nullptr;
    _returnBtn = nullptr;
}
